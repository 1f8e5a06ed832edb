// The driver's texts are 8-bit ANSI (Windows code page 1252); the terminal,
// CSV and JSON output are UTF-8.
#pragma once

#include <string>

namespace host {

std::string Latin1ToUtf8(const std::string& text);

// Characters the code page has no byte for become "?".
std::string Utf8ToLatin1(const std::string& text);

// The number of characters of a UTF-8 text, for aligning columns.
std::size_t Utf8Length(const std::string& text);

// The first count characters of a UTF-8 text.
std::string Utf8Prefix(const std::string& text, std::size_t count);

}  // namespace host
