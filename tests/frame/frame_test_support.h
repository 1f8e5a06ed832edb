// Shared by the frame's tests: output areas with guard bytes, and a fixture
// that starts each test with a fresh Win32 stand-in record and checks that
// the test left no driver heap block behind.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>

#include "frame/driver_heap.h"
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

class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    win32_testing::Reset();
    blocksBefore_ = heap_testing::LiveBlocks();
  }
  void TearDown() override {
    heap_testing::FailAllocation(0);
    EXPECT_EQ(heap_testing::LiveBlocks(), blocksBefore_) << "driver heap blocks leaked";
  }

 private:
  long blocksBefore_ = 0;
};

}  // namespace r3::testing
