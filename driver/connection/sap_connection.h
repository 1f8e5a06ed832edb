// SapConnection: what the report engine's server handle points to, from a
// successful logon to its log-off.
#pragma once

#include <cstdint>

#include "connection/logon_parameters.h"
#include "frame/driver_heap.h"
#include "rfc_api.h"

namespace r3 {

struct SapConnection : HeapObject {
  RFC_HANDLE rfcHandle = RFC_HANDLE_NULL;  // 0 when there is no link
  std::int32_t silent = 0;                 // nonzero: the caller wants no dialogs
  std::uint32_t runCount = 0;              // programs run on the current link
  LogonParameters logon;
};

// Makes a connection with fresh logon values; null when the heap refuses.
SapConnection* NewSapConnection() noexcept;

// Wipes the password and releases the connection; null is ignored. Does not
// close the link.
void DeleteSapConnection(SapConnection* connection) noexcept;

// True when connection is a live connection: one that is in the registry,
// logged on and not yet logged off. A handle the report engine passes may be
// anything; only a live one may be used.
bool IsLoggedOn(const SapConnection* connection) noexcept;

// Gives the connection a new link handle (0 for none) and keeps its registry
// entry in step, so that log-off finds it and the connect information hands
// out the live handle.
void ReplaceRfcHandle(SapConnection& connection, RFC_HANDLE handle) noexcept;

}  // namespace r3
