// Opening a data file: the name decides between a table and an ABAP data
// cluster, the matching field-list program describes it, and the handle
// keeps what it returned in a prepared row set. Closing releases everything
// the open, the query and record reading attached to the handle.
#pragma once

#include <cstdint>

#include "interface/result_codes.h"

namespace r3 {

struct DataFileHandle;
struct SapConnection;

// Opens the table or cluster that name denotes ("CL " first, case
// sensitive, for a cluster; a description after "-" is dropped; a table
// name is upper-cased). On kOk name holds the name as opened, *recognised
// is 1 and *handleOut the new handle; after a failure past the handle's
// allocation *handleOut is null. kOk, kFailed (errorText says why),
// kOutOfMemory (also: no link), kRefused or kInvalidArgument.
[[nodiscard]] Result OpenDataFile(SapConnection* connection, char* name, std::uint16_t* recognised,
                                  DataFileHandle** handleOut, char* errorText) noexcept;

// Releases the handle and all it owns and sets *handle to null; a null
// handle is ignored.
void CloseDataFile(DataFileHandle** handle) noexcept;

}  // namespace r3
