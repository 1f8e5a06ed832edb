// The fixture of the sweeps, the hostile-input table and the soak: the demo
// system fixture with a folder of its own for memo files, and the check
// that a run left nothing behind (heap blocks, links, tables, registry
// entries, memo files).
#pragma once

#include <dirent.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "driver_system_test.h"

namespace r3test {

class ReliabilityTest : public SystemTest {
 protected:
  void SetUp() override {
    if (const char* old = std::getenv("TMPDIR")) savedTmpdir_ = old;
    char pattern[] = "/tmp/r3reliability_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    tmpdir_ = pattern;
    setenv("TMPDIR", tmpdir_.c_str(), 1);
    SystemTest::SetUp();
  }
  void TearDown() override {
    SystemTest::TearDown();
    for (const std::string& name : FilesLeft()) unlink((tmpdir_ + "/" + name).c_str());
    rmdir(tmpdir_.c_str());
    if (savedTmpdir_.empty()) {
      unsetenv("TMPDIR");
    } else {
      setenv("TMPDIR", savedTmpdir_.c_str(), 1);
    }
  }

  std::vector<std::string> FilesLeft() const {
    std::vector<std::string> names;
    if (DIR* dir = opendir(tmpdir_.c_str())) {
      while (dirent* entry = readdir(dir)) {
        if (entry->d_name[0] != '.') names.emplace_back(entry->d_name);
      }
      closedir(dir);
    }
    return names;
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
    if (!FilesLeft().empty()) left += "memo files; ";
    if (left.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "left behind: " << left;
  }

  std::string tmpdir_;
  std::string savedTmpdir_;
};

}  // namespace r3test
