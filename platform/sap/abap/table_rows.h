// The body of an internal table. Lines of a flat type (no strings or
// tables inside) are kept as bytes in their ABAP layout, one after the other
// in chunks, so a line takes about its data size; a line that a field symbol
// points to, or one whose value does not fit the layout, is kept as a data
// object of its own (a live line).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "abap/types.h"

namespace abap {

struct Value;

class TableRows {
 public:
  // What a line is while it is in its table: no two lines of any table
  // share one, and a line keeps it when others are inserted before it.
  struct LineId {
    std::uint64_t body = 0;
    std::uint32_t slot = 0;
    bool operator==(const LineId& o) const { return body == o.body && slot == o.slot; }
    bool operator!=(const LineId& o) const { return !(*this == o); }
  };

  TableRows();
  ~TableRows();
  TableRows(const TableRows& other);  // deep: live lines are copied too
  TableRows& operator=(const TableRows& other);
  TableRows(TableRows&& other) noexcept;
  TableRows& operator=(TableRows&& other) noexcept;

  std::size_t size() const;
  bool empty() const { return size() == 0; }
  void clear();

  LineId Id(std::size_t i) const;
  // Line i as a data object of its own from now on (a field symbol may keep
  // pointing to it).
  std::shared_ptr<Value> Pin(std::size_t i);
  // Line i when it is live, else null.
  std::shared_ptr<Value> Live(std::size_t i) const;
  // Copies line i into line, a data object of the table's line type.
  void Read(std::size_t i, Value& line) const;
  // Puts a copy of line (of the table's line type) at position i; size()
  // appends.
  void Insert(std::size_t i, const Value& line);
  void Append(const Value& line) { Insert(size(), line); }

  // Approximate bytes held, for the run's memory budget.
  std::size_t Footprint() const;

 private:
  struct Body;
  std::unique_ptr<Body> body_;
};

}  // namespace abap
