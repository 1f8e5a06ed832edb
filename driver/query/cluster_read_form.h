// The read form of an ABAP data cluster: it collects the cluster keys of the
// area once per run, imports the piece of each key that passes the key
// conditions, and fills one row per piece record that passes the data
// conditions.
#pragma once

#include "interface/data_file_records.h"
#include "interface/query_records.h"
#include "interface/result_codes.h"
#include "model/data_file_handle.h"
#include "query/query_view.h"
#include "remote/program_lines.h"

namespace r3 {

// Appends the form of cluster data file t of the query to formLines.
// Returns kOk, kFailed when the query is refused (errorText says why) or
// kOutOfMemory.
[[nodiscard]] Result BuildClusterForm(int t, const QueryView& query, ProgramLines& formLines,
                                      char* errorText) noexcept;

// The query's selection conditions on cluster data file t on its key fields
// (keyMode nonzero: inside the loop over the keys) or on its data fields.
// Returns kOk, kFailed (refused; errorText says why) or kOutOfMemory.
[[nodiscard]] Result AppendClusterConditions(int t, const QueryView& query, ProgramLines& lines, int keyMode,
                                             char* errorText) noexcept;

// The link conditions (or the lookup placeholder) of cluster data file t for
// one mode. Returns kOk, or kOutOfMemory.
[[nodiscard]] Result AppendClusterLinkConditions(int t, const QueryView& query, ProgramLines& lines,
                                                 int keyMode) noexcept;

// Makes the data file's RecordLayout, registers its query columns and memo
// stores, and writes the lines that fill temptab from the key and the
// piece. Returns kOk, kOutOfMemory, or kFailed with errorText (may be
// null) when the data file delivers no field and has none to read in its
// place, or when a memo store has no file.
[[nodiscard]] Result BuildClusterColumns(DataFileHandle& dataFile, const DataFileInfo& info,
                                         ProgramLines& formLines, char* errorText) noexcept;

}  // namespace r3
