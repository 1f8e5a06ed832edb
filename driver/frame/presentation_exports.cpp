// The exports of the database name, the join options and the bitmap base
// name: argument checks, the wait cursor for the Fetch exports, and the call
// of the matching function of presentation.h.
#include "frame/export_guard.h"
#include "frame/presentation.h"

using r3::R3Unused;

namespace {

// A 16-bit count travels in the low half of a 32-bit slot.
std::uint16_t LowHalf(std::int32_t slot) { return static_cast<std::uint16_t>(slot & 0xFFFF); }

}  // namespace

R3_EXPORT(SQLFetchDatabaseNameVer17)(char** names, R3Unused, std::uint16_t* count, R3Unused,
                                     R3Unused) {
  if (names == nullptr || count == nullptr) return r3::kInvalidArgument;
  return r3::RunExportWithWaitCursor([&] { return r3::FetchDatabaseName(names, count); });
}

R3_EXPORT(SQLFreeDatabaseNameVer17)(char** names, std::int32_t count, R3Unused) {
  if (names != nullptr) r3::FreeDatabaseNames(names, LowHalf(count));
  return r3::kOk;
}

R3_EXPORT(SQLFetchJoinOptionInfo)(r3::JoinOptionRecord** records, R3Unused,
                                  std::uint16_t* count, R3Unused) {
  if (records == nullptr || count == nullptr) return r3::kInvalidArgument;
  return r3::RunExportWithWaitCursor([&] { return r3::FetchJoinOptions(records, count); });
}

R3_EXPORT(SQLFreeJoinOptionInfo)(r3::JoinOptionRecord** records, std::int32_t count, R3Unused) {
  if (records != nullptr) r3::FreeJoinOptions(records, LowHalf(count));
  return r3::kOk;
}

R3_EXPORT(SQLFetchDatabasebitmap)(void** module, char** baseName, R3Unused) {
  if (module == nullptr || baseName == nullptr) return r3::kInvalidArgument;
  return r3::RunExportWithWaitCursor([&] { return r3::FetchBitmapBaseName(module, baseName); });
}

R3_EXPORT(SQLFreeDatabasebitmap)(char** baseName, R3Unused) {
  if (baseName != nullptr) r3::FreeBitmapBaseName(baseName);
  return r3::kOk;
}
