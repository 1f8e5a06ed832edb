// The descriptions of an opened data file handed to the report engine: its
// fields with their report-engine types and sizes, and its indexes (every
// field that is not a memo, as a single-field index).
#pragma once

#include "interface/data_file_records.h"
#include "interface/index_records.h"
#include "interface/result_codes.h"

namespace r3 {

struct DataFileHandle;

// Builds the row set's columns and hands out a DataFileInfo with one
// FieldInfo per field. When the columns exist already, answers kOk and
// leaves *info alone. kOk, kInvalidArgument for a handle without a row set,
// or kOutOfMemory (then *info is null).
[[nodiscard]] Result FetchDataFileInfo(DataFileHandle& dataFile, DataFileInfo** info) noexcept;
void FreeDataFileInfo(DataFileInfo** info) noexcept;

// Hands out an IndexList of the non-memo fields of info. kOk, or
// kOutOfMemory: then *list holds the part already built (null when the list
// itself could not be allocated).
[[nodiscard]] Result FetchDataFileIndexInfo(const DataFileInfo& info, IndexList** list) noexcept;
void FreeDataFileIndexInfo(IndexList** list) noexcept;

// Frees a table-parameter record the report engine hands back.
void FreeTableParamInfo(TableParamInfo** info) noexcept;

}  // namespace r3
