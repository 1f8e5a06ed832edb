// Building a report query's program and running or keeping it.
#pragma once

#include "interface/data_file_records.h"
#include "interface/query_records.h"
#include "interface/result_codes.h"
#include "model/data_file_handle.h"
#include "query/query_view.h"

namespace r3 {

struct SapConnection;

// The work of the query export on the view of its records. Returns kOk,
// kFailed (refused or failed; errorText says why), kOutOfMemory,
// kInvalidArgument (a query to run now without a connection) or the
// runner's result.
[[nodiscard]] Result BuildAndRunQuery(SapConnection* connection, const QueryView& query, char* errorText);

// Fills sqlText with the query's text; kOk, or kOutOfMemory (then the
// record holds no text).
[[nodiscard]] Result FillQueryText(SqlTextRecord& sqlText) noexcept;

// Frees the texts of sqlText and sets them to null.
void FreeQueryText(SqlTextRecord& sqlText) noexcept;

}  // namespace r3
