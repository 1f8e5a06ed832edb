// The database name, the join options and the bitmap base name.
#include "frame/presentation.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "frame/driver_heap.h"
#include "frame/process_state.h"
#include "interface/result_codes.h"
#include "resources/resource_ids.h"

namespace r3 {
namespace {

// Loads string id as a decimal number; fallback when it is missing.
long LoadNumber(UINT id, long fallback) noexcept {
  char text[16] = {};
  if (LoadStringA(DriverModule(), id, text, sizeof text) <= 0) return fallback;
  return std::strtol(text, nullptr, 10);
}

}  // namespace

Result FetchDatabaseName(char** names, std::uint16_t* count) noexcept {
  *count = 0;
  names[0] = HeapCopyText(kDatabaseName);
  if (names[0] == nullptr) return kOutOfMemory;
  *count = 1;
  return kOk;
}

void FreeDatabaseNames(char** names, std::uint16_t count) noexcept {
  for (std::uint16_t i = 0; i < count; ++i) HeapRelease(names[i]);
}

Result FetchJoinOptions(JoinOptionRecord** records, std::uint16_t* count) noexcept {
  long wanted = LoadNumber(IDS_JOIN_OPTION_COUNT, 1);
  if (wanted < 0) wanted = 0;
  if (wanted > kJoinOptionRoom) wanted = kJoinOptionRoom;
  std::uint16_t options = static_cast<std::uint16_t>(wanted);
  *count = 0;
  for (std::uint16_t i = 0; i < options; ++i) {
    auto* record = static_cast<JoinOptionRecord*>(HeapAllocateZeroed(sizeof(JoinOptionRecord)));
    records[i] = record;
    if (record == nullptr) {
      FreeJoinOptions(records, i);
      return kOutOfMemory;
    }
    record->code = static_cast<std::uint16_t>(LoadNumber(IDS_JOIN_OPTION_CODE + i, 0));
    LoadStringA(DriverModule(), IDS_JOIN_OPTION_TEXT + i, record->text, sizeof record->text);
  }
  *count = options;
  return kOk;
}

void FreeJoinOptions(JoinOptionRecord** records, std::uint16_t count) noexcept {
  for (std::uint16_t i = 0; i < count; ++i) {
    HeapRelease(records[i]);
    records[i] = nullptr;
  }
}

Result FetchBitmapBaseName(void** module, char** baseName) noexcept {
  *module = DriverModule();
  char* block = static_cast<char*>(HeapAllocateZeroed(kBitmapBaseNameBlock));
  *baseName = block;
  if (block == nullptr) return kOutOfMemory;
  std::memcpy(block, kBitmapBaseName, std::strlen(kBitmapBaseName) + 1);
  return kOk;
}

void FreeBitmapBaseName(char** baseName) noexcept {
  HeapRelease(*baseName);
  *baseName = nullptr;
}

}  // namespace r3
