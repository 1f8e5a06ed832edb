// The process-wide state and the library's entry point. On Windows the loader
// calls DllMain; natively a load hook and an unload hook make the same calls,
// so that both builds set up and tear down the process state alike.
#include "frame/process_state.h"

#if !defined(_WIN32)
#include <dlfcn.h>
#endif

namespace r3 {
namespace {

HINSTANCE driverModule = nullptr;
CRITICAL_SECTION driverLock;
CRITICAL_SECTION rfcOptionBlockLock;

}  // namespace

HINSTANCE DriverModule() noexcept { return driverModule; }

BOOL EnterDriver(HINSTANCE module, DWORD reason) noexcept {
  switch (reason) {
    case DLL_PROCESS_ATTACH:
      driverModule = module;
      InitializeCriticalSection(&driverLock);
      InitializeCriticalSection(&rfcOptionBlockLock);
      ResetSubsystemState();
      break;
    case DLL_PROCESS_DETACH:
      DeleteCriticalSection(&rfcOptionBlockLock);
      DeleteCriticalSection(&driverLock);
      break;
    default:
      break;
  }
  return TRUE;
}

DriverLockGuard::DriverLockGuard() noexcept { EnterCriticalSection(&driverLock); }

DriverLockGuard::~DriverLockGuard() { LeaveCriticalSection(&driverLock); }

RfcOptionBlockGuard::RfcOptionBlockGuard() noexcept { EnterCriticalSection(&rfcOptionBlockLock); }

RfcOptionBlockGuard::~RfcOptionBlockGuard() { LeaveCriticalSection(&rfcOptionBlockLock); }

}  // namespace r3

#if defined(_WIN32)

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
  return r3::EnterDriver(module, reason);
}

#else

namespace {

// The library's own handle is the base address the loader mapped it at.
HINSTANCE ThisModule() noexcept {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&r3::DriverModule), &info) == 0) return nullptr;
  return static_cast<HINSTANCE>(info.dli_fbase);
}

__attribute__((constructor)) void LoadDriver() {
  r3::EnterDriver(ThisModule(), DLL_PROCESS_ATTACH);
}

__attribute__((destructor)) void UnloadDriver() {
  r3::EnterDriver(ThisModule(), DLL_PROCESS_DETACH);
}

}  // namespace

#endif
