// The entry point's work for each loader reason.
#include "connection/connection_registry.h"
#include "frame/process_state.h"
#include "frame_test_support.h"

namespace r3::testing {
namespace {

using ProcessStateTest = FrameTest;

TEST_F(ProcessStateTest, LoadingRemembersTheModule) { EXPECT_NE(DriverModule(), nullptr); }

TEST_F(ProcessStateTest, ThreadNoticesChangeNothing) {
  HINSTANCE module = DriverModule();
  EXPECT_TRUE(EnterDriver(nullptr, DLL_THREAD_ATTACH));
  EXPECT_TRUE(EnterDriver(nullptr, DLL_THREAD_DETACH));
  EXPECT_EQ(DriverModule(), module);
}

// A detach followed by a fresh attach: the lock is made anew and the
// registry starts empty again.
TEST_F(ProcessStateTest, AttachStartsWithAnEmptyRegistry) {
  HINSTANCE module = DriverModule();
  {
    DriverLockGuard lock;
    RegistryEntry entry;
    entry.rfcHandle = 5;
    ASSERT_TRUE(Registry().InsertFront(entry));
  }
  EXPECT_TRUE(EnterDriver(module, DLL_PROCESS_DETACH));
  EXPECT_TRUE(EnterDriver(module, DLL_PROCESS_ATTACH));
  DriverLockGuard lock;
  EXPECT_EQ(Registry().Count(), 0u);
  EXPECT_EQ(DriverModule(), module);
}

}  // namespace
}  // namespace r3::testing
