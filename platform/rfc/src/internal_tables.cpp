// Internal tables and the registry of live table handles.
//
// A handle is a serial number, never an address, and numbers are not
// reused: a handle that was deleted can never come to name another table.
#include "internal_tables.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>

namespace rfcsim {
namespace {

struct TableRegistry {
  std::mutex mutex;
  std::map<std::uintptr_t, std::unique_ptr<InternalTable>> tables;
  std::uintptr_t lastHandle = 0;
};

TableRegistry& Registry() {
  static TableRegistry* registry = new TableRegistry;  // outlives every static destructor
  return *registry;
}

std::uintptr_t Key(ITAB_H handle) { return reinterpret_cast<std::uintptr_t>(handle); }

}  // namespace

InternalTable::InternalTable(std::string name, std::size_t lineLength)
    : name_(std::move(name)), lineLength_(lineLength) {}

char* InternalTable::AppendLine() {
  auto line = std::make_unique_for_overwrite<char[]>(lineLength_);
  std::memset(line.get(), ' ', lineLength_);
  lines_.push_back(std::move(line));
  return lines_.back().get();
}

char* InternalTable::Line(std::size_t n) {
  if (n == 0 || n > lines_.size()) return nullptr;
  return lines_[n - 1].get();
}

ITAB_H CreateTable(const char* name, std::size_t lineLength) {
  auto table = std::make_unique<InternalTable>(name != nullptr ? name : "", lineLength);
  TableRegistry& registry = Registry();
  std::lock_guard lock(registry.mutex);
  std::uintptr_t key = ++registry.lastHandle;
  registry.tables.emplace(key, std::move(table));
  return reinterpret_cast<ITAB_H>(key);
}

bool DeleteTable(ITAB_H handle) {
  TableRegistry& registry = Registry();
  std::unique_ptr<InternalTable> doomed;  // freed after the lock is released
  std::lock_guard lock(registry.mutex);
  auto found = registry.tables.find(Key(handle));
  if (found == registry.tables.end()) return false;
  doomed = std::move(found->second);
  registry.tables.erase(found);
  return true;
}

std::size_t LiveTableCount() {
  TableRegistry& registry = Registry();
  std::lock_guard lock(registry.mutex);
  return registry.tables.size();
}

TableRegistryAccess::TableRegistryAccess() { Registry().mutex.lock(); }
TableRegistryAccess::~TableRegistryAccess() { Registry().mutex.unlock(); }

InternalTable* TableRegistryAccess::Find(ITAB_H handle) {
  auto& tables = Registry().tables;
  auto found = tables.find(Key(handle));
  return found != tables.end() ? found->second.get() : nullptr;
}

}  // namespace rfcsim
