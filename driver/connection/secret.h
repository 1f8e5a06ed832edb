// Wiping secrets: buffers that held a password are overwritten before they
// are released or reused, in a way the compiler may not drop.
#pragma once

#include <cstddef>

namespace r3 {

// Overwrites size bytes at block with zeros; null is ignored.
void WipeSecret(void* block, std::size_t size) noexcept;

// Wipes a NUL-terminated heap text and releases it to the driver heap.
void ReleaseSecretText(char* text) noexcept;

// Wipes a fixed buffer when it goes out of scope, on every way out.
class SecretWipeGuard {
 public:
  SecretWipeGuard(void* block, std::size_t size) noexcept : block_(block), size_(size) {}
  ~SecretWipeGuard() { WipeSecret(block_, size_); }
  SecretWipeGuard(const SecretWipeGuard&) = delete;
  SecretWipeGuard& operator=(const SecretWipeGuard&) = delete;

 private:
  void* block_;
  std::size_t size_;
};

}  // namespace r3
