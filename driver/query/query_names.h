// Finding the data files and fields a query record names, and the checks on
// names that go into generated code.
#pragma once

#include "dictionary/dictionary_name.h"
#include "interface/data_file_records.h"
#include "query/query_view.h"

namespace r3 {

// True when a and b are the same text without regard to the case of the
// letters A to Z; other bytes (also those above 127) must be equal.
bool EqualsIgnoringCase(const char* a, const char* b) noexcept;

// Index of the query's first DataFileInfo whose tableName equals name
// without regard to case, or -1 (also for a null name).
int FindTableByName(const QueryView& query, const char* name) noexcept;

// Index of the query's data file whose DataFileInfo is info (by address),
// else by name as FindTableByName; -1 when it is not among them.
int FindTableOf(const QueryView& query, const DataFileInfo* info) noexcept;

// Index of the first FieldInfo whose name equals name without regard to
// case, or -1.
int FindFieldByName(const FieldInfo* fields, int fieldCount, const char* name) noexcept;

}  // namespace r3
