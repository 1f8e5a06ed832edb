// Releasing a data-file handle with everything it owns.
#include "model/data_file_handle.h"

#include "model/query_state.h"
#include "model/record_placement.h"
#include "model/row_set.h"
#include "remote/program_lines.h"

namespace r3 {

DataFileHandle::~DataFileHandle() {
  delete rowSet;
  HeapDelete(savedProgram);
  // The query state is shared by the data files of its query and goes with
  // the last of them, whichever closes last.
  AttachQueryState(*this, nullptr);
  HeapDelete(recordLayout);
  HeapRelease(cluster);
}

}  // namespace r3
