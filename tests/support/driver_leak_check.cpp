#include <gtest/gtest.h>

#include <string>

#include "connection/connection_registry.h"
#include "frame/driver_heap.h"
#include "frame/process_state.h"
#include "leak_check.h"
#include "win32_testing.h"

namespace r3test {

void DriverLeakCheck::Start() {
  win32_testing::Reset();
  r3::Registry();
  blocksBefore_ = r3::heap_testing::LiveBlocks();
}

void DriverLeakCheck::Finish() {
  r3::heap_testing::FailAllocation(0);
  for (const std::string& error : win32_testing::ScriptErrors()) ADD_FAILURE() << error;
  ExpectNoRfcLeftovers();
  {
    r3::DriverLockGuard lock;
    EXPECT_EQ(r3::Registry().Count(), 0u) << "a registry entry was left";
  }
  EXPECT_EQ(r3::heap_testing::LiveBlocks(), blocksBefore_) << "driver blocks leaked";
}

}  // namespace r3test
