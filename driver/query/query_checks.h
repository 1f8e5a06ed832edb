// The checks a query passes before any of its records becomes code: every
// name the program will hold is the data file's own and looks like a
// dictionary name, every reference lies inside the query, and every
// delivered field still has the type and size the report engine reserved.
#pragma once

#include "interface/data_file_records.h"
#include "interface/query_records.h"
#include "interface/result_codes.h"
#include "model/data_file_handle.h"
#include "query/query_view.h"

namespace r3 {

// kOk when the query (a view MakeQueryView made) can be built; kFailed with
// errorText saying why not.
[[nodiscard]] Result CheckQuery(const QueryView& query, char* errorText) noexcept;

// The field a lookup query of the data file goes by: the first key field of
// the index its choice selects. The choice has passed CheckQuery.
int LookupField(const IndexChoice& choice) noexcept;

}  // namespace r3
