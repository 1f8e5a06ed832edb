// The logon code page. The system file holds its texts in UTF-8, so that
// any SQLite tool shows them right; the ABAP runtime and the RFC partner
// see them single-byte in the logon code page, Latin-1 (SAP code page
// 1100), so that a character is one byte for lengths and offsets. A
// character that Latin-1 lacks arrives as "#", as it does for any
// non-Unicode partner.
#pragma once

#include <string>
#include <string_view>

#include "abap/system_services.h"

namespace r3sim {

// UTF-8 as Latin-1: a character above U+00FF, and every byte of a broken
// sequence, becomes "#".
std::string Utf8ToLatin1(std::string_view utf8);
std::string Latin1ToUtf8(std::string_view latin1);

// True when every byte is below 0x80: the same text in both code pages.
bool IsAscii(std::string_view text);

// The first `characters` characters of a UTF-8 text, never cutting one.
std::string Utf8Prefix(std::string_view utf8, size_t characters);

// A value on its way to the runtime (Text in Latin-1) or from it (Text in
// UTF-8); other kinds are ASCII already and pass unchanged.
abap::SqlValue ToLogonCodePage(abap::SqlValue value);
abap::SqlValue FromLogonCodePage(abap::SqlValue value);

}  // namespace r3sim
