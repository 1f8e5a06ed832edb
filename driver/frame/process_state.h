// The state that exists once per process: the driver's module handle and the
// driver lock, set up by the entry point when the library is loaded and torn
// down when it is unloaded. The subsystems' own process-wide state (the
// connection registry) is put back to empty through ResetSubsystemState.
#pragma once

#include <windows.h>

namespace r3 {

// The driver library's own instance handle: resources (dialogs, strings,
// bitmaps) are loaded from it. Null before the library was attached.
HINSTANCE DriverModule() noexcept;

// The entry point's work for one loader reason: process attach remembers the
// module, creates the two locks and calls ResetSubsystemState; process
// detach deletes the locks (no RFC link is closed); thread attach and detach
// do nothing. Always TRUE.
BOOL EnterDriver(HINSTANCE module, DWORD reason) noexcept;

// Empties the process-wide state the subsystems keep (the connection
// registry). The frame only calls it; connection/ defines it, so that the
// frame needs none of the subsystems' headers.
void ResetSubsystemState() noexcept;

// Holds the driver lock for its lifetime. The lock guards the connection
// registry and nothing else; it is never held across an RFC call or a dialog.
class DriverLockGuard {
 public:
  DriverLockGuard() noexcept;
  ~DriverLockGuard();
  DriverLockGuard(const DriverLockGuard&) = delete;
  DriverLockGuard& operator=(const DriverLockGuard&) = delete;
};

// Holds the lock of the process-wide RFC option block for its lifetime: from
// filling the block through RfcOpen to wiping its password, so that logons on
// several threads do not write the block at once. A lock of its own, since
// the driver lock is never held during an RFC call.
class RfcOptionBlockGuard {
 public:
  RfcOptionBlockGuard() noexcept;
  ~RfcOptionBlockGuard();
  RfcOptionBlockGuard(const RfcOptionBlockGuard&) = delete;
  RfcOptionBlockGuard& operator=(const RfcOptionBlockGuard&) = delete;
};

}  // namespace r3
