// The demo system for the connection and runner tests, made once per test
// binary in a temporary folder whose path is the host name to log on to
// (a user with a password of the logon dialog's full 12 characters and one
// with a longer password are added). Every test starts with fresh Win32 records, RFC counters and
// faults, and must leave no link, registry entry or driver block behind.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <windows.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "connection/connection_registry.h"
#include "connection/logon.h"
#include "frame/driver_heap.h"
#include "frame/exports.h"
#include "frame/process_state.h"
#include "rfc_testing.h"
#include "system/system_admin.h"
#include "win32_testing.h"

namespace r3test {

// Demo logons (client 100).
inline constexpr const char* kUser = "DEMO";
inline constexpr const char* kPassword = "demo";
inline constexpr const char* kLimitedUser = "LIMITED";
inline constexpr const char* kLimitedPassword = "limited";
inline constexpr const char* kPilotUser = "PILOT";
inline constexpr const char* kPilotPassword = "Twelve-Chars";  // 12 characters
inline constexpr const char* kLongUser = "LONGPW";
inline constexpr const char* kLongPassword = "Sixteen-chars-pw";  // more than can be typed
inline constexpr const char* kOptions = "Client=100;Sys=DEV;SysNum=0;Lang=E;";

// The demo system file; removed with its folder when the binary ends.
class DemoSystem {
 public:
  static const DemoSystem& Get() {
    static DemoSystem system;
    return system;
  }
  const std::string& Path() const { return path_; }
  const std::string& Error() const { return error_; }
  bool Ready() const { return ready_; }

 private:
  DemoSystem() {
    char folder[] = "/tmp/r3conn-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
      error_ = "no temporary folder";
      return;
    }
    folder_ = folder;
    path_ = folder_ + "/dev.db";
    ready_ = r3sim::CreateDemoSystem(path_, 1, error_) &&
             r3sim::SetUser(path_, "100", kPilotUser, kPilotPassword, error_) &&
             r3sim::SetUser(path_, "100", kLongUser, kLongPassword, error_);
  }
  ~DemoSystem() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  std::string folder_;
  std::string path_;
  std::string error_;
  bool ready_ = false;
};

// Turns the program trace off while it lives, for tests that send programs
// on purpose that no ABAP check would accept.
class TraceOff {
 public:
  TraceOff() {
    if (const char* folder = std::getenv("R3SIM_TRACE")) saved_ = folder;
    unsetenv("R3SIM_TRACE");
  }
  ~TraceOff() {
    if (saved_) setenv("R3SIM_TRACE", saved_->c_str(), 1);
  }
  TraceOff(const TraceOff&) = delete;
  TraceOff& operator=(const TraceOff&) = delete;

 private:
  std::optional<std::string> saved_;
};

class SystemTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(DemoSystem::Get().Ready()) << DemoSystem::Get().Error();
    host_ = DemoSystem::Get().Path();
    r3::Registry();  // made once per process, before any heap fault is armed
  }

  void SetUp() override {
    ASSERT_TRUE(DemoSystem::Get().Ready()) << DemoSystem::Get().Error();
    win32_testing::Reset();
    RfcTestReset();
    blocksBefore_ = r3::heap_testing::LiveBlocks();
  }
  void TearDown() override {
    r3::heap_testing::FailAllocation(0);
    for (const std::string& error : win32_testing::ScriptErrors()) ADD_FAILURE() << error;
    EXPECT_EQ(RfcTestOpenLinks(), 0u) << "a link was left open";
    EXPECT_EQ(RfcTestLiveTables(), 0u) << "a table was left alive";
    {
      r3::DriverLockGuard lock;
      EXPECT_EQ(r3::Registry().Count(), 0u) << "a registry entry was left";
    }
    EXPECT_EQ(r3::heap_testing::LiveBlocks(), blocksBefore_) << "driver blocks leaked";
  }

  // A logon record for the demo system.
  static r3::ServerLogonRecord Record(const char* options = kOptions, const char* user = kUser) {
    r3::ServerLogonRecord record;
    std::memset(&record, 0, sizeof record);
    std::strcpy(record.serverName, host_.c_str());
    std::strcpy(record.options, options);
    std::strcpy(record.userId, user);
    return record;
  }

  // Logs on through the export without a dialog; null when that fails.
  static r3::SapConnection* LogOnSilently(const char* user = kUser,
                                          const char* password = kPassword) {
    r3::ServerLogonRecord record = Record(kOptions, user);
    r3::SapConnection* connection = nullptr;
    char passwordBuffer[32];
    std::strcpy(passwordBuffer, password);
    char errorText[255] = "";
    EXPECT_EQ(SQLLogOnSQLServerVer16(&record, &connection, passwordBuffer, 1, errorText), 0)
        << errorText;
    return connection;
  }

  static std::string host_;
  long blocksBefore_ = 0;
};

inline std::string SystemTest::host_;

}  // namespace r3test
