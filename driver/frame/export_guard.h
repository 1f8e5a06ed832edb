// The shape every export shares: run the export's internal function, turn any
// exception into a result code, and show the wait cursor where the export
// does real work. No exception ever leaves an export.
#pragma once

#include <windows.h>

#include <cstdint>
#include <new>

#include "interface/exports.h"

// Defines an export as another name of an existing export's body, so that
// both names are one and the same function. argBytes is 4 x the argument
// slots, which the stdcall symbol name carries on 32-bit Windows.
#if defined(_WIN32)
#define R3_ALIAS_OF(target, argBytes) __attribute__((alias(#target "@" #argBytes)))
#else
#define R3_ALIAS_OF(target, argBytes) __attribute__((alias(#target)))
#endif

namespace r3 {

// Makes the system wait cursor current for the life of the guard and puts the
// cursor that was current before back on every way out, also when an
// exception passes through.
class WaitCursor {
 public:
  WaitCursor() noexcept : previous_(SetCursor(LoadCursorA(nullptr, IDC_WAIT))) {}
  ~WaitCursor() { SetCursor(previous_); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  HCURSOR previous_;
};

// Runs body and returns its result code; std::bad_alloc becomes kOutOfMemory
// and any other exception kFailed.
template <class Body>
std::int32_t RunExport(Body&& body) noexcept {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  } catch (...) {
    return kFailed;
  }
}

// As RunExport, with the wait cursor shown while body runs.
template <class Body>
std::int32_t RunExportWithWaitCursor(Body&& body) noexcept {
  return RunExport([&]() -> std::int32_t {
    WaitCursor cursor;
    return body();
  });
}

}  // namespace r3
