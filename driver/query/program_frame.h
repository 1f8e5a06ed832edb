// The first half of a query program: declarations, the record structure
// `content` with one part per data file, the form getdata that the server
// calls, and the forms that write each finished record as output items.
#pragma once

#include "interface/data_file_records.h"
#include "interface/query_records.h"
#include "interface/result_codes.h"
#include "model/data_file_handle.h"
#include "query/query_view.h"
#include "remote/program_lines.h"

namespace r3 {

// Empties mainLines and writes the frame of the query's program into it.
// Returns kOk, kFailed when a line cannot be written without cutting a word
// (errorText says which; may be null), or kOutOfMemory.
[[nodiscard]] Result BuildProgramFrame(const QueryView& query, ProgramLines& mainLines,
                                       char* errorText = nullptr) noexcept;

// True when the report engine's record of a field describes a long field
// (a string form of more than 255 characters: SAP length above 255), whose
// value travels whole behind a length component.
bool IsLongField(const FieldInfo& field) noexcept;

}  // namespace r3
