// Opening and closing the RFC link of a connection, with the logon dialog
// and the error report of a failed logon.
#pragma once

#include <cstddef>

#include "connection/logon_parameters.h"
#include "rfc_api.h"

namespace r3 {

// Opens a link with logon's values and proves it with a call of RFCPING.
// Unless noDialog is nonzero the logon dialog lets the user check and change
// the values first, and a failed attempt shows its error in a message box and
// offers the dialog again. The values used are written back into logon (trace
// becomes 0). Returns the handle, or 0 with errorText (kErrorTextSize bytes)
// saying why; *cancelled (may be null) is 1 when the user cancelled the
// dialog, else 0; *outOfMemory (may be null) is true when the heap refused
// the copy of a changed password, which ends the attempt without another
// dialog. A password longer than the RFC option block's field is never cut:
// without dialog it is refused, with one the dialog offers an empty password
// field. Logons on several threads may run at once: the option block has a
// lock.
RFC_HANDLE OpenRfcConnection(LogonParameters& logon, char* errorText, int noDialog,
                             int* cancelled, bool* outOfMemory = nullptr) noexcept;

// Closes a link; returns 1.
int CloseRfcConnection(RFC_HANDLE handle) noexcept;

// Writes "R/3 error:\n<firstLine>\n<the RFC library's last message>" into
// errorText (kErrorTextSize bytes, may be null), cut to fit.
void FormatRfcError(char* errorText, const char* firstLine) noexcept;

namespace connection_testing {
// The process-wide RFC option block as bytes, so that tests can see that no
// password stays in it once RfcOpen has returned.
const unsigned char* RfcOptionBlockBytes(std::size_t& size) noexcept;
}  // namespace connection_testing

}  // namespace r3
