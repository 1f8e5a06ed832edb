#include "records/record_reading.h"

#include <cstdio>

#include "interface/exports.h"
#include "model/data_file_handle.h"
#include "model/memo_store.h"
#include "model/query_state.h"
#include "model/record_placement.h"
#include "model/row_set.h"
#include "records/value_conversion.h"

namespace r3 {
namespace {

using Conversion = Result (*)(const ValueSlot&, const ColumnBase&, void*, std::uint16_t*) noexcept;

// Converts the placements' columns of row into buffer and nulls; the first
// answer that is not kOk ends the list.
Result DeliverList(const FieldPlacement* placements, std::uint16_t count, RowSet& rowSet, RowBuffer& row,
                   void* buffer, std::uint16_t* nulls, Conversion convert) {
  for (std::uint16_t i = 0; i < count; ++i) {
    const FieldPlacement& placement = placements[i];
    const ValueSlot* slot = row.SlotFor(placement.column);
    const Column* column = rowSet.ColumnAt(placement.column);
    if (slot == nullptr || column == nullptr) {
      nulls[i] = 1;
      continue;
    }
    const Result result = convert(*slot, *column, static_cast<char*>(buffer) + placement.offset, &nulls[i]);
    if (result != kOk) return result;
  }
  return kOk;
}

// The read's answer once a long value did not reach its memo file.
Result UnstoredMemo(const MemoStore& store, char* errorText) {
  if (errorText != nullptr) {
    std::snprintf(errorText, kErrorTextSize, "Cannot write a long text to the memo file %s.",
                  store.Path() != nullptr ? store.Path() : "");
  }
  return kFailed;
}

// A list with entries needs its buffer and its null flags.
bool HasRoom(std::uint16_t count, const void* buffer, const std::uint16_t* nulls) {
  return count == 0 || (buffer != nullptr && nulls != nullptr);
}

}  // namespace

Result ReadNextRecord(DataFileHandle* dataFile, const RecordBuffers& buffers, std::uint16_t* recordRead,
                      std::uint32_t* reserved, char* errorText) noexcept {
  if (dataFile == nullptr || dataFile->rowSet == nullptr) return kInvalidArgument;
  QueryState* state = dataFile->queryState;
  // A query kept for lookups has no output until its first lookup.
  if (state == nullptr || state->outputTable == ITAB_NULL || state->rowSet == nullptr) return kOk;
  if (recordRead != nullptr) *recordRead = 0;
  if (reserved != nullptr) *reserved = 0;
  // The row of a long value that was not stored, and every later one,
  // would lack that text: none of them is delivered.
  if (state->unstoredMemo != nullptr) return UnstoredMemo(*state->unstoredMemo, errorText);
  // A run that failed left an output table but no reader: no record.
  if (state->outputReader == nullptr) return kOk;
  const RecordLayout* layout = dataFile->recordLayout;
  const std::uint16_t count1 = layout != nullptr ? layout->list1Count : 0;
  const std::uint16_t count2 = layout != nullptr && dataFile->lastOfQuery == 1 ? layout->list2Count : 0;
  if (!HasRoom(count1, buffers.buffer1, buffers.nulls1) || !HasRoom(count2, buffers.buffer2, buffers.nulls2)) {
    return kInvalidArgument;
  }
  RowSet& rowSet = *state->rowSet;
  RowBuffer* row = rowSet.CurrentRow(dataFile->firstOfQuery, *state);
  if (row == nullptr) return state->unstoredMemo != nullptr ? UnstoredMemo(*state->unstoredMemo, errorText) : kOk;
  Result result = DeliverList(layout != nullptr ? layout->list1 : nullptr, count1, rowSet, *row,
                              buffers.buffer1, buffers.nulls1, ConvertValue);
  if (result == kOk) {
    result = DeliverList(layout != nullptr ? layout->list2 : nullptr, count2, rowSet, *row, buffers.buffer2,
                         buffers.nulls2, ConvertStringForm);
  }
  if (result == kOk && recordRead != nullptr) *recordRead = 1;
  return result;
}

std::uint32_t RecordsToRead(const DataFileHandle* dataFile) noexcept {
  if (dataFile == nullptr) return 1;
  const QueryState* state = dataFile->queryState;
  if (state == nullptr || state->outputTable == ITAB_NULL || state->rowSet == nullptr) return 1;
  return state->rowSet->recordCount;
}

}  // namespace r3
