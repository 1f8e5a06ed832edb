// The values with which an RFC link to an SAP system is opened. A
// SapConnection holds one set for its whole life, because the program runner
// reopens the link with the same values.
#pragma once

#include <cstdint>

namespace r3 {

// Field limits in characters; every text field is one byte longer for its NUL.
inline constexpr int kHostNameLimit = 80;
inline constexpr int kUserIdLimit = 12;
inline constexpr int kClientLimit = 3;
inline constexpr int kSystemNameLimit = 3;
inline constexpr int kLanguageLimit = 1;
inline constexpr int kGroupLimit = 10;
inline constexpr int kMessageServerLimit = 80;
inline constexpr int kCapLimit = 80;
// What the logon dialog lets a user type as a password.
inline constexpr int kDialogPasswordLimit = 12;
// The longest password the RFC option block can carry (a 20-byte field).
inline constexpr int kRfcPasswordLimit = 19;

struct LogonParameters {
  char hostName[kHostNameLimit + 1];
  char userId[kUserIdLimit + 1];
  char client[kClientLimit + 1];
  char systemName[kSystemNameLimit + 1];
  std::int32_t systemNumber;
  char language[kLanguageLimit + 1];
  std::int32_t trace;
  char group[kGroupLimit + 1];
  char messageServer[kMessageServerLimit + 1];
  std::int32_t enabled;
  std::int32_t isDefault;
  std::int32_t rfcMode;  // always 0; handed to RfcOpen as the options' mode
  char cap[kCapLimit + 1];
  // A heap text owned by these parameters, or null when there is none. It is
  // a secret: it is wiped before it is released.
  char* password;
};

// Sets every text empty, every number 0 and enabled 1, with no password. Does
// not release an old password: use only on fresh parameters.
void InitLogonParameters(LogonParameters& logon) noexcept;

// Replaces the password by a heap copy of text (null or "" gives no
// password). Returns false, leaving the old password in place, when the heap
// refuses.
bool SetLogonPassword(LogonParameters& logon, const char* text) noexcept;

// Wipes and releases the password.
void ReleaseLogonPassword(LogonParameters& logon) noexcept;

// Copies at most limit characters of source (null counts as empty) into the
// field dest of limit + 1 bytes, always NUL-terminated.
void CopyField(char* dest, const char* source, int limit) noexcept;

}  // namespace r3
