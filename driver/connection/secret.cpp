// Wiping secrets through a volatile pointer, so that the stores stay even
// when the buffer is never read again.
#include "connection/secret.h"

#include <cstring>

#include "frame/driver_heap.h"

namespace r3 {

void WipeSecret(void* block, std::size_t size) noexcept {
  if (block == nullptr) return;
  volatile unsigned char* bytes = static_cast<volatile unsigned char*>(block);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = 0;
}

void ReleaseSecretText(char* text) noexcept {
  if (text == nullptr) return;
  WipeSecret(text, std::strlen(text));
  HeapRelease(text);
}

}  // namespace r3
