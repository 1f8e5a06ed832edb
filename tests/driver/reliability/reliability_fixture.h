// The fixture of the sweeps, the hostile-input table and the soak: the demo
// system fixture with a folder of its own for memo files, and the check
// that a run left nothing behind (heap blocks, links, tables, registry
// entries, memo files).
#pragma once

#include <string>

#include "driver_system_test.h"
#include "temporary_folder.h"

namespace r3test {

class ReliabilityTest : public SystemTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmpdir_.Made());
    SystemTest::SetUp();
  }

  // True when nothing of a finished run is left; says what is.
  ::testing::AssertionResult NothingLeft() const {
    std::string left;
    const long blocks = r3::heap_testing::LiveBlocks() - leakCheck_.BlocksAtStart();
    if (blocks != 0) left += std::to_string(blocks) + " driver blocks; ";
    if (RfcTestOpenLinks() != 0) left += std::to_string(RfcTestOpenLinks()) + " links; ";
    if (RfcTestLiveTables() != 0) left += std::to_string(RfcTestLiveTables()) + " tables; ";
    {
      r3::DriverLockGuard lock;
      if (r3::Registry().Count() != 0) left += "registry entries; ";
    }
    if (!tmpdir_.Files().empty()) left += "memo files; ";
    if (left.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "left behind: " << left;
  }

  TemporaryFolder tmpdir_{"r3reliability"};
};

}  // namespace r3test
