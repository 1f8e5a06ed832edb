// The fixture of the driver's tests that need no system behind them: a
// test must end with no heap fault armed and with as many driver heap
// blocks alive as when it started.
#pragma once

#include <gtest/gtest.h>

#include "frame/driver_heap.h"

namespace r3test {

class DriverHeapTest : public ::testing::Test {
 protected:
  void SetUp() override { blocksBefore_ = r3::heap_testing::LiveBlocks(); }
  void TearDown() override {
    r3::heap_testing::FailAllocation(0);
    EXPECT_EQ(r3::heap_testing::LiveBlocks(), blocksBefore_) << "driver blocks leaked";
  }

 private:
  long blocksBefore_ = 0;
};

}  // namespace r3test
