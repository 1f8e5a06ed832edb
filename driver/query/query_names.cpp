#include "query/query_names.h"

#include <cstring>

namespace r3 {
namespace {

unsigned char FoldCase(unsigned char c) {
  return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}

}  // namespace

bool EqualsIgnoringCase(const char* a, const char* b) noexcept {
  if (a == nullptr || b == nullptr) return false;
  for (;; ++a, ++b) {
    unsigned char x = FoldCase(static_cast<unsigned char>(*a));
    unsigned char y = FoldCase(static_cast<unsigned char>(*b));
    if (x != y) return false;
    if (x == '\0') return true;
  }
}

int FindTableByName(const QueryView& query, const char* name) noexcept {
  if (name == nullptr) return -1;
  for (int i = 0; i < static_cast<int>(query.infos.size()); ++i) {
    if (query.infos[i] != nullptr && EqualsIgnoringCase(query.infos[i]->tableName, name)) return i;
  }
  return -1;
}

int FindTableOf(const QueryView& query, const DataFileInfo* info) noexcept {
  if (info == nullptr) return -1;
  for (int i = 0; i < static_cast<int>(query.infos.size()); ++i) {
    if (query.infos[i] == info) return i;
  }
  return FindTableByName(query, info->tableName);
}

int FindFieldByName(const FieldInfo* fields, int fieldCount, const char* name) noexcept {
  if (fields == nullptr || name == nullptr) return -1;
  for (int i = 0; i < fieldCount; ++i) {
    if (EqualsIgnoringCase(fields[i].name, name)) return i;
  }
  return -1;
}

}  // namespace r3
