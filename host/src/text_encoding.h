// Texts between r3report's user and the system. The user's side is UTF-8:
// the terminal, the command line and the environment (taken as UTF-16 on
// Windows and converted once), CSV and JSON. The system's side is its
// logon code page, Latin-1 (ISO 8859-1): one byte a character, U+0000 to
// U+00FF, which is what the driver sends and delivers.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace host {

// Every byte is a character of its own.
std::string Latin1ToUtf8(std::string_view text);

// The text in the logon code page. Throws HostError naming `what` when the
// text is not UTF-8 (every broken sequence is refused, never skipped) or
// holds a character that Latin-1 lacks; a character that cannot be sent is
// never replaced by another, since "?" would be a wildcard in a pattern.
// A secret text (a password) is refused without naming its character.
std::string Utf8ToLatin1(std::string_view text, const std::string& what, bool secret = false);

// UTF-16 as Windows hands it over, in UTF-8; throws HostError naming
// `what` for a surrogate that has no partner.
std::string Utf16ToUtf8(std::u16string_view text, const std::string& what);

// The number of characters of a UTF-8 text, for aligning columns.
std::size_t Utf8Length(std::string_view text);

// The first count characters of a UTF-8 text.
std::string Utf8Prefix(std::string_view text, std::size_t count);

// A file name typed as UTF-8, as the platform's file functions take it.
std::filesystem::path PathFromUtf8(const std::string& name);

}  // namespace host
