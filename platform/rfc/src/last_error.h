// The last error of the calling thread, as RfcLastError hands it out.
#pragma once

#include <string>

#include "rfc_api.h"

namespace rfcsim {

// Well-known error keys.
inline constexpr const char* kKeyCommunication = "RFC_ERROR_COMMUNICATION";
inline constexpr const char* kKeyLogonFailure = "RFC_ERROR_LOGON_FAILURE";
inline constexpr const char* kKeyProgram = "RFC_ERROR_PROGRAM";
inline constexpr const char* kKeySystemFailure = "RFC_ERROR_SYSTEM_FAILURE";
inline constexpr const char* kKeyInvalidHandle = "RFC_INVALID_HANDLE";
inline constexpr const char* kKeyMemory = "RFC_ERROR_MEMORY";

// Replaces the thread's last error. Callers never pass a password here.
void SetLastError(const std::string& key, const std::string& message,
                  const std::string& status = "");

// Copies the last error into info, each text cut to its field and
// NUL-terminated. Returns false (and fills info with empty texts) when no
// error happened on this thread yet.
bool CopyLastError(RFC_ERROR_INFO& info);

}  // namespace rfcsim
