// The shape every export shares: run the export's internal function, turn any
// exception into a result code, and show the wait cursor where the export
// does real work. No exception ever leaves an export.
#pragma once

#include <windows.h>

#include <cstdint>
#include <new>

#include "export_table.h"
#include "interface/exports.h"

// Defines an export as another name of an existing export's body, so that
// both names are one and the same function. On 32-bit Windows the body's
// symbol carries 4 x its argument slots, as r3driver.def gives them.
#define R3_TEXT_OF(x) #x
#define R3_EXPANDED_TEXT_OF(x) R3_TEXT_OF(x)
#if defined(_WIN32)
#define R3_ALIAS_OF(target) \
  __attribute__((alias(#target "@" R3_EXPANDED_TEXT_OF(R3_ARG_BYTES_##target))))
#else
#define R3_ALIAS_OF(target) __attribute__((alias(#target)))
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
