// Building a report query's program and running or keeping it.
#pragma once

#include "interface/data_file_records.h"
#include "interface/query_records.h"
#include "model/data_file_handle.h"
#include "query/query_view.h"

namespace r3 {

struct SapConnection;

// The work of the query export on the view of its records. Returns 0, 1
// (refused or failed; errorText says why), 2 (out of memory) or the
// runner's result.
int BuildAndRunQuery(SapConnection* connection, const QueryView& query, char* errorText);

// Fills sqlText with the query's text; 0, or 2 when memory ran out (then
// the record holds no text).
int FillQueryText(SqlTextRecord& sqlText) noexcept;

// Frees the texts of sqlText and sets them to null.
void FreeQueryText(SqlTextRecord& sqlText) noexcept;

}  // namespace r3
