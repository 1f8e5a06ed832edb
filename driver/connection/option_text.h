// The logon option text: "Key=value;" pairs such as
// "Client=100;Sys=DEV;SysNum=0;Lang=E;" that the report engine keeps in its
// logon record and hands back at the next logon.
#pragma once

#include <cstddef>

#include "connection/logon_parameters.h"

namespace r3 {

// Longest option text the logon record can hold, without its NUL.
inline constexpr std::size_t kOptionTextLimit = 254;

// Looks key (for example "Client=", the "=" included) up in text, anywhere
// and case-sensitive, and copies its value into output: the characters up to
// separator, the end of the text, or maxLength characters, whichever comes
// first, always NUL-terminated (output holds maxLength + 1 bytes). Returns
// true when the key was found with an acceptable value; false for a null
// argument, a missing key, or a "=" inside the value (output is then empty).
bool FindOptionValue(const char* text, char* output, const char* key, char separator,
                     int maxLength) noexcept;

// Fills the option fields of logon (client, system name, system number,
// language, trace, group, message server, enabled, default, cap) from text.
// Every field is set: a missing key gives an empty text or 0.
void ParseLogonOptions(const char* text, LogonParameters& logon) noexcept;

// Writes the option text for logon's values into output (size bytes, at
// least 1), cut to fit. With the fields' limits, a system number of at most
// three characters and trace 0 the text fits in kOptionTextLimit characters.
void BuildOptionText(const LogonParameters& logon, char* output, std::size_t size) noexcept;

// Reads an optional sign and decimal digits at the start of text; anything
// after them is ignored, and no digits give 0. Saturates at the 32-bit limits.
int ParseDecimal(const char* text) noexcept;

}  // namespace r3
