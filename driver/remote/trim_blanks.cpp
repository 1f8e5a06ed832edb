// TrimBlanks.
#include "remote/trim_blanks.h"

#include <cstring>

namespace r3 {

std::size_t TrimBlanks(const char* source, std::size_t width, char* dest) noexcept {
  std::size_t end = width;
  while (end > 0 && source[end - 1] == ' ') --end;
  std::size_t start = 0;
  while (start < end && source[start] == ' ') ++start;
  std::size_t length = end - start;
  // memmove: the caller may trim a buffer into itself.
  if (length > 0) std::memmove(dest, source + start, length);
  dest[length] = '\0';
  return length;
}

}  // namespace r3
