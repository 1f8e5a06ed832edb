// Shared by the frame's tests: output areas with guard bytes, and a fixture
// that starts each test with a fresh Win32 stand-in record and checks that
// the test left nothing behind.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>

#include "frame/driver_heap.h"
#include "leak_check.h"
#include "win32_testing.h"

namespace r3::testing {

// An output of width bytes between guard bytes; what an export writes
// outside the output shows up as a changed guard.
template <class T>
struct Guarded {
  static constexpr unsigned char kGuard = 0xA5;
  alignas(8) std::array<unsigned char, 8 + sizeof(T) + 8> bytes;
  Guarded() { bytes.fill(kGuard); }
  T* get() { return reinterpret_cast<T*>(bytes.data() + 8); }
  // True when the output holds value and every guard byte is untouched.
  bool Holds(T value) const {
    T stored;
    std::memcpy(&stored, bytes.data() + 8, sizeof(T));
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      bool inside = i >= 8 && i < 8 + sizeof(T);
      if (!inside && bytes[i] != kGuard) return false;
    }
    return stored == value;
  }
};

// Fresh Win32 stand-in records for each test, and the driver's leak check
// at its end (tests/support/leak_check.h).
class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override { leakCheck_.Start(); }
  void TearDown() override { leakCheck_.Finish(); }

 private:
  r3test::DriverLeakCheck leakCheck_;
};

}  // namespace r3::testing
