// Until the query export lands nothing attaches a kept program, a query
// state or a record layout to a data file, so there is nothing to release.
// The query subsystem replaces this file with the real release.
#include "dictionary/data_file_handle.h"
#include "dictionary/data_file_open.h"

namespace r3 {

void ReleaseQueryAttachments(DataFileHandle& handle) noexcept {
  handle.savedProgram = nullptr;
  handle.queryState = nullptr;
  handle.recordLayout = nullptr;
}

}  // namespace r3
