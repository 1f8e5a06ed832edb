// The logon dialog (resource 888): the user checks or changes the values of
// a logon before the link is opened.
#pragma once

#include <windows.h>

#include <cstddef>

namespace r3 {

// Shows dialog 888 modally over the active window with the seven texts,
// which are in/out buffers of their field's limit plus one byte (destination
// 3, host name 80, system number 2, client 3, user ID 12, language 1; the
// password buffer holds kRfcPasswordLimit + 1). A null or empty text starts
// empty, except system number "00", client "000" and language "E". After OK
// the buffers receive the accepted texts and the result is true; otherwise
// the buffers stay as they were, *cancelled (may be null) is 1 and the
// result false.
bool RunLogonDialog(HINSTANCE module, char* destination, char* hostName, char* systemNumber,
                    char* client, char* userId, char* password, char* language,
                    int* cancelled) noexcept;

namespace connection_testing {
// The process-wide state of the logon dialog as bytes, so that tests can see
// that no typed password stays in it once the dialog has ended.
const unsigned char* LogonDialogStateBytes(std::size_t& size) noexcept;
}  // namespace connection_testing

}  // namespace r3
