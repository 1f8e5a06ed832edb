// The one way the driver copies a text into a fixed field: cut to fit and
// always NUL-ended.
#pragma once

#include <cstddef>

namespace r3 {

// Copies source into dest, which has room for destSize bytes (at least 1):
// at most destSize - 1 characters, fewer where source ends with a NUL or
// after sourceWidth characters (a field that need not end within its width).
// A null source gives "". Returns the number of characters copied.
std::size_t CopyCut(char* dest, std::size_t destSize, const char* source,
                    std::size_t sourceWidth = static_cast<std::size_t>(-1)) noexcept;

template <std::size_t N>
std::size_t CopyCut(char (&dest)[N], const char* source,
                    std::size_t sourceWidth = static_cast<std::size_t>(-1)) noexcept {
  return CopyCut(dest, N, source, sourceWidth);
}

}  // namespace r3
