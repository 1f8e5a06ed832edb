// Handing a long value of a memo column back to the report engine, and
// taking the text back.
#include <cstring>

#include "frame/export_guard.h"
#include "model/data_file_handle.h"
#include "model/memo_store.h"
#include "model/query_state.h"
#include "records/memo_fetch.h"

namespace r3 {

Result FetchMemoText(const DataFileHandle* dataFile, const MemoRef* ref, char** text) noexcept {
  if (text == nullptr) return kInvalidArgument;
  *text = nullptr;
  if (dataFile == nullptr || ref == nullptr) return kOk;
  const QueryState* state = dataFile->queryState;
  if (state == nullptr || state->memoStores == nullptr || ref->column >= state->memoSlotCount) return kOk;
  MemoStore* store = state->memoStores[ref->column];
  if (store == nullptr || ref->byteCount == 0) return kOk;
  // The reference comes back from the report engine: one that reaches past
  // what the file holds was never handed out.
  const std::uint32_t size = store->Size();
  if (ref->offset > size || ref->byteCount > size - ref->offset) return kOk;
  // One byte more than the reference counts, so the text ends with a NUL
  // whatever the file gives back.
  auto* buffer = static_cast<char*>(HeapAllocate(static_cast<std::size_t>(ref->byteCount) + 1u));
  if (buffer == nullptr) return kOutOfMemory;
  std::uint32_t read = 0;
  // The file holds the value (checked above): no text for it would pass
  // for an empty value.
  if (!store->ReadAt(buffer, ref->byteCount, ref->offset, &read)) {
    HeapRelease(buffer);
    return kOutOfMemory;
  }
  buffer[read] = '\0';
  *text = buffer;
  return kOk;
}

}  // namespace r3

R3_EXPORT(SQLFetchPersistentMemoField)(r3::DataFileHandle* dataFile, r3::MemoRef* ref, char** text,
                                       r3::R3Unused) {
  return r3::RunExport([&]() -> std::int32_t { return r3::FetchMemoText(dataFile, ref, text); });
}

R3_EXPORT(SQLFreePersistentMemoField)(r3::R3Unused, char** text, r3::R3Unused) {
  return r3::RunExportWithWaitCursor([&]() -> std::int32_t {
    if (text != nullptr && *text != nullptr) r3::HeapRelease(*text);
    return r3::kOk;
  });
}
