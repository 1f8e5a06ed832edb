// Setting up and releasing LogonParameters.
#include "connection/logon_parameters.h"

#include <cstring>

#include "connection/secret.h"
#include "frame/copy_cut.h"
#include "frame/driver_heap.h"

namespace r3 {

void InitLogonParameters(LogonParameters& logon) noexcept {
  std::memset(&logon, 0, sizeof logon);
  logon.enabled = 1;
  logon.password = nullptr;
}

bool SetLogonPassword(LogonParameters& logon, const char* text) noexcept {
  char* copy = nullptr;
  if (text != nullptr && text[0] != '\0') {
    copy = HeapCopyText(text);
    if (copy == nullptr) return false;
  }
  ReleaseSecretText(logon.password);
  logon.password = copy;
  return true;
}

void ReleaseLogonPassword(LogonParameters& logon) noexcept {
  ReleaseSecretText(logon.password);
  logon.password = nullptr;
}

void CopyField(char* dest, const char* source, int limit) noexcept {
  CopyCut(dest, static_cast<std::size_t>(limit) + 1, source);
}

}  // namespace r3
