#include "model/query_state.h"

#include "model/data_file_handle.h"
#include "model/memo_store.h"
#include "model/row_set.h"
#include "remote/program_output_reader.h"

namespace r3 {

QueryState::~QueryState() {
  HeapDelete(outputReader);
  if (outputTable != ITAB_NULL) ItDelete(outputTable);
  if (memoStores != nullptr) {
    for (std::uint32_t i = 0; i < memoSlotCount; ++i) HeapDelete(memoStores[i]);
    HeapRelease(memoStores);
  }
  HeapDelete(rowSet);
}

void AttachQueryState(DataFileHandle& dataFile, QueryState* state) noexcept {
  QueryState* previous = dataFile.queryState;
  if (previous == state) return;
  if (state != nullptr) ++state->users;
  dataFile.queryState = state;
  if (previous != nullptr && previous->users > 0 && --previous->users == 0) HeapDelete(previous);
}

}  // namespace r3
