// Removing the blanks around a fixed-width text, as the output lines and
// the server's fixed fields come padded with them.
#pragma once

#include <cstddef>

namespace r3 {

// Writes the characters of source[0, width) without leading and trailing
// blanks (code 32 only) into dest, NUL-terminated; dest holds width + 1
// bytes. Returns the length written.
std::size_t TrimBlanks(const char* source, std::size_t width, char* dest) noexcept;

}  // namespace r3
