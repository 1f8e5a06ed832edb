// The library's internal tables: fixed-length lines, and the registry of
// live handles through which every table call goes, so that a deleted or
// made-up handle is refused instead of used.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "rfc_api.h"

namespace rfcsim {

class InternalTable {
 public:
  InternalTable(std::string name, std::size_t lineLength);

  const std::string& Name() const { return name_; }
  std::size_t LineLength() const { return lineLength_; }
  std::size_t LineCount() const { return lines_.size(); }

  // Appends a line filled with blanks and returns it; the address stays
  // valid until the table is emptied or deleted.
  char* AppendLine();
  // Line number n counted from 1; null when there is no such line.
  char* Line(std::size_t n);
  void Clear() { lines_.clear(); }

 private:
  std::string name_;
  std::size_t lineLength_;
  std::vector<std::unique_ptr<char[]>> lines_;
};

// Every function takes the registry's lock for its whole duration, so a
// table is never used while another thread deletes it.
ITAB_H CreateTable(const char* name, std::size_t lineLength);
bool DeleteTable(ITAB_H handle);
std::size_t LiveTableCount();

// Holds the registry's lock while it lives.
class TableRegistryAccess {
 public:
  TableRegistryAccess();
  ~TableRegistryAccess();
  TableRegistryAccess(const TableRegistryAccess&) = delete;
  TableRegistryAccess& operator=(const TableRegistryAccess&) = delete;
  InternalTable* Find(ITAB_H handle);
};

// Runs action(table) under the lock and returns its result, or returns
// fallback when handle is not a live table.
template <typename Result, typename Action>
Result WithTable(ITAB_H handle, Result fallback, Action action) {
  TableRegistryAccess access;
  InternalTable* table = access.Find(handle);
  return table != nullptr ? action(*table) : fallback;
}

}  // namespace rfcsim
