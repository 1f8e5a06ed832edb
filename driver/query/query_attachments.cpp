// What a query leaves on a data file, released when the data file closes.
// The query state is shared by the data files of its query and goes with the
// last of them, whichever closes last.
#include "dictionary/data_file_open.h"
#include "model/data_file_handle.h"
#include "model/query_state.h"
#include "model/record_placement.h"
#include "remote/program_lines.h"

namespace r3 {

void ReleaseQueryAttachments(DataFileHandle& handle) noexcept {
  HeapDelete(handle.savedProgram);
  handle.savedProgram = nullptr;
  AttachQueryState(handle, nullptr);
  HeapDelete(handle.recordLayout);
  handle.recordLayout = nullptr;
}

}  // namespace r3
