#include "frame/copy_cut.h"

#include <cstring>

namespace r3 {

std::size_t CopyCut(char* dest, std::size_t destSize, const char* source,
                    std::size_t sourceWidth) noexcept {
  const std::size_t room = destSize - 1;
  const std::size_t length = source == nullptr ? 0 : strnlen(source, sourceWidth < room ? sourceWidth : room);
  if (length > 0) std::memcpy(dest, source, length);
  dest[length] = '\0';
  return length;
}

}  // namespace r3
