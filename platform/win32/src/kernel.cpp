// Kernel services of the stand-in: the thread's last error, the module
// handle and the critical section.
#include <windows.h>

#include <cstdlib>

#include "win32_testing.h"

// There is one module natively: the process with the driver linked in.
struct HINSTANCE__ {
  int unused;
};

namespace {

thread_local DWORD lastError = ERROR_SUCCESS;
HINSTANCE__ theModule{};

}  // namespace

DWORD WINAPI GetLastError(void) { return lastError; }

void WINAPI SetLastError(DWORD error) { lastError = error; }

HMODULE WINAPI GetModuleHandleA(LPCSTR) { return &theModule; }

BOOL WINAPI DisableThreadLibraryCalls(HMODULE) { return TRUE; }

HINSTANCE win32_testing::ModuleHandle() { return &theModule; }

// A critical section may be entered again by the thread that holds it.
void WINAPI InitializeCriticalSection(LPCRITICAL_SECTION section) {
  pthread_mutexattr_t attributes;
  pthread_mutexattr_init(&attributes);
  pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
  if (pthread_mutex_init(&section->mutex, &attributes) != 0) std::abort();
  pthread_mutexattr_destroy(&attributes);
}

void WINAPI EnterCriticalSection(LPCRITICAL_SECTION section) {
  if (pthread_mutex_lock(&section->mutex) != 0) std::abort();
}

void WINAPI LeaveCriticalSection(LPCRITICAL_SECTION section) {
  if (pthread_mutex_unlock(&section->mutex) != 0) std::abort();
}

void WINAPI DeleteCriticalSection(LPCRITICAL_SECTION section) {
  pthread_mutex_destroy(&section->mutex);
}
