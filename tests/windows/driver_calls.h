// Calling r3driver.dll's exports by name from a Windows test program, with
// the stack pointer measured.
#pragma once

#include <windows.h>

#include <cstdint>
#include <initializer_list>

#include "call_stdcall.h"
#include "check_count.h"

namespace driver_calls {

inline HMODULE driver = nullptr;

// Loads r3driver.dll from the program's folder into driver; a failure
// counts as a failed check.
inline bool LoadDriver() {
  driver = LoadLibraryA("r3driver.dll");
  if (driver == nullptr) check_count::Check(false, "LoadLibraryA(\"r3driver.dll\"), error %lu", GetLastError());
  return driver != nullptr;
}

inline std::uint32_t Slot(const void* p) {
  return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(p));
}

// Calls the export name of driver with its slots; checks that the callee
// took exactly those slots off the stack.
inline std::int32_t Call(const char* name, std::initializer_list<std::uint32_t> slots) {
  FARPROC function = GetProcAddress(driver, name);
  if (function == nullptr) {
    check_count::Check(false, "%s: not exported", name);
    return -1;
  }
  std::int32_t result = -1;
  std::int32_t moved = CallStdcall(reinterpret_cast<const void*>(function), slots.begin(),
                                   static_cast<std::int32_t>(slots.size()), &result);
  check_count::Check(moved == 0, "%s: stack pointer moved by %ld", name, static_cast<long>(moved));
  return result;
}

}  // namespace driver_calls
