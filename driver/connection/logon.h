// Logging on and off: the work behind the logon and log-off exports.
#pragma once

#include <cstdint>

#include "connection/sap_connection.h"
#include "interface/logon_records.h"
#include "interface/result_codes.h"

namespace r3 {

// Logs on with the values of record (server name, option text, user ID) and
// password (may be null), showing the logon dialog unless the prompt mode
// says not to. On kOk *connection holds the new connection, record holds
// the values used, and the connection is in the registry; otherwise
// *connection is null, nothing stays allocated and neither record nor
// password was changed. noDialog is the 16-bit flag; options may be null.
// kOk, kOutOfMemory, kCancelled, kInvalidArgument or kLogonFailed.
[[nodiscard]] Result LogOn(ServerLogonRecord* record, SapConnection** connection, char* password,
                           std::int16_t noDialog, const ExtendableLogonOptions* options,
                           char* errorText) noexcept;

// Removes the connection's registry entry, closes its link and frees it. A
// null connection, or one that is not in the registry (never logged on, or
// logged off already), changes nothing. Always kOk.
Result LogOff(SapConnection* connection) noexcept;

}  // namespace r3
