// A small stand-in SAP system for the connection and runner tests: one file
// with client 100 and one user, whose path is the host name to log on to.
// Every test starts with fresh Win32 records, RFC counters and faults, and
// must leave no link, registry entry or driver block behind.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>
#include <windows.h>

#include <cstring>
#include <string>

#include "connection/connection_registry.h"
#include "connection/logon.h"
#include "frame/driver_heap.h"
#include "frame/process_state.h"
#include "rfc_testing.h"
#include "system/system_admin.h"
#include "win32_testing.h"

namespace r3test {

inline constexpr const char* kUser = "DEVELOPER";
inline constexpr const char* kPassword = "Secret-42";
inline constexpr const char* kOptions = "Client=100;Sys=DEV;SysNum=0;Lang=E;";

class SystemTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    char folder[] = "/tmp/r3conn-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    folder_ = folder;
    host_ = folder_ + "/dev.db";
    std::string error;
    ASSERT_TRUE(r3sim::CreateEmptySystem(host_, error)) << error;
    ASSERT_TRUE(r3sim::AddClient(host_, "100", "Test client", error)) << error;
    ASSERT_TRUE(r3sim::SetUser(host_, "100", kUser, kPassword, error)) << error;
    r3::Registry();  // made once per process, before any heap fault is armed
  }
  static void TearDownTestSuite() {
    std::remove(host_.c_str());
    rmdir(folder_.c_str());
  }

  void SetUp() override {
    win32_testing::Reset();
    RfcTestReset();
    blocksBefore_ = r3::heap_testing::LiveBlocks();
  }
  void TearDown() override {
    r3::heap_testing::FailAllocation(0);
    EXPECT_TRUE(win32_testing::ScriptErrors().empty()) << win32_testing::ScriptErrors().front();
    EXPECT_EQ(RfcTestOpenLinks(), 0u) << "a link was left open";
    EXPECT_EQ(RfcTestLiveTables(), 0u) << "a table was left alive";
    {
      r3::DriverLockGuard lock;
      EXPECT_EQ(r3::Registry().Count(), 0u) << "a registry entry was left";
    }
    EXPECT_EQ(r3::heap_testing::LiveBlocks(), blocksBefore_) << "driver blocks leaked";
  }

  // A logon record for the test system.
  static r3::ServerLogonRecord Record(const char* options = kOptions, const char* user = kUser) {
    r3::ServerLogonRecord record;
    std::memset(&record, 0, sizeof record);
    std::strcpy(record.serverName, host_.c_str());
    std::strcpy(record.options, options);
    std::strcpy(record.userId, user);
    return record;
  }

  static r3::SapConnection* LogOnSilently() {
    r3::ServerLogonRecord record = Record();
    r3::SapConnection* connection = nullptr;
    char password[32];
    std::strcpy(password, kPassword);
    char errorText[255] = "";
    EXPECT_EQ(r3::LogOn(&record, &connection, password, 1, nullptr, errorText), 0) << errorText;
    return connection;
  }

  static std::string folder_;
  static std::string host_;
  long blocksBefore_ = 0;
};

inline std::string SystemTest::folder_;
inline std::string SystemTest::host_;

}  // namespace r3test
