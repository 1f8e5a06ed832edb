// Opening a link through RfcOpen with a plain logon and pinging it: the
// steps the library's tests share, against a double or a real system file.
#pragma once

#include "rfc_api.h"

namespace rfctest {

// Opens a link to the system file at host with the given logon (language
// E); 0 when refused.
inline RFC_HANDLE OpenLink(const char* host, const char* client, const char* user,
                           const char* password) {
  RFC_CONNOPT_R3 r3{};
  r3.hostname = const_cast<char*>(host);
  RFC_OPTIONS options{};
  options.destination = const_cast<char*>("DEV");
  options.connopt = &r3;
  options.client = const_cast<char*>(client);
  options.user = const_cast<char*>(user);
  options.password = const_cast<char*>(password);
  options.language = const_cast<char*>("E");
  return RfcOpen(&options);
}

// Calls RFCPING over the link; returns the call's return code.
inline RFC_RC PingLink(RFC_HANDLE handle) {
  RFC_PARAMETER none[1] = {};
  RFC_TABLE noTables[1] = {};
  char* exception = nullptr;
  return RfcCallReceive(handle, "RFCPING", none, none, noTables, &exception);
}

}  // namespace rfctest
