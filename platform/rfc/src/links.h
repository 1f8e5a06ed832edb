// The library's open links: RfcOpen, RfcClose, RfcCall and RfcReceive.
// Every failure sets the thread's last error; no function throws.
#pragma once

#include <cstddef>
#include <string>

#include "rfc_api.h"

namespace rfcsim {

RFC_HANDLE OpenLink(const RFC_OPTIONS* options);
void CloseLink(RFC_HANDLE handle);

// Sends one request. RFC_OK means a reply waits for ReceiveReply.
RFC_RC SendCall(RFC_HANDLE handle, const char* function, const RFC_TABLE* tables);
// Hands out the reply of the last SendCall: fills the tables of the list
// that the reply carries and points *exception at the exception name (an
// empty text when there is none; valid until the thread's next call).
RFC_RC ReceiveReply(RFC_HANDLE handle, const RFC_TABLE* tables, char** exception);

std::size_t OpenLinkCount();

// Copies name into the thread's exception-name buffer and returns it.
char* HandOutException(const std::string& name);

}  // namespace rfcsim
