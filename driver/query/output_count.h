// The record count a query program writes in front of its rows, and the
// check that the rest of its output holds exactly that many whole rows.
#pragma once

#include "interface/result_codes.h"

namespace r3 {

struct QueryState;

// Reads the record count from the state's output reader, which stands at
// the start of the output, into the query row set, and checks the output
// as a whole: the count must be a number of records, every item whole, and
// the values after it exactly the count's rows of the query's columns. A
// server's reply that was cut, or that gained or lost lines on its way,
// fails this check. Answers kOk; or kFailed with errorText (may be null)
// saying that the server's output is incomplete, and then the state has no
// reader and a record count of 0, so that no row of that output is
// delivered.
[[nodiscard]] Result TakeRecordCount(QueryState& state, char* errorText) noexcept;

}  // namespace r3
