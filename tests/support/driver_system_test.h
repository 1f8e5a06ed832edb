// The demo system fixture of the connection and runner tests: the demo
// system of tests/support, logged on to with its path as the host name.
// Every test starts with fresh Win32 records, RFC counters and faults, and
// must leave no link, registry entry or driver block behind.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "connection/connection_registry.h"
#include "connection/logon.h"
#include "demo_logons.h"
#include "demo_system.h"
#include "frame/driver_heap.h"
#include "frame/process_state.h"
#include "interface/data_file_records.h"
#include "interface/exports.h"
#include "leak_check.h"
#include "rfc_testing.h"
#include "system/system_admin.h"
#include "win32_testing.h"

namespace r3test {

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
    host_ = DemoSystemPath();
    ASSERT_FALSE(host_.empty());
  }

  void SetUp() override {
    ASSERT_FALSE(host_.empty());
    leakCheck_.Start();
    RfcTestReset();
  }
  void TearDown() override { leakCheck_.Finish(); }

  // A logon record for the demo system.
  static r3::ServerLogonRecord Record(const char* options = kDemoOptions, const char* user = kDemo.user) {
    r3::ServerLogonRecord record;
    std::memset(&record, 0, sizeof record);
    std::strcpy(record.serverName, host_.c_str());
    std::strcpy(record.options, options);
    std::strcpy(record.userId, user);
    return record;
  }

  // Logs on through the export without a dialog; null when that fails.
  static r3::SapConnection* LogOnSilently(const char* user = kDemo.user,
                                          const char* password = kDemo.password) {
    r3::ServerLogonRecord record = Record(kDemoOptions, user);
    r3::SapConnection* connection = nullptr;
    char passwordBuffer[32];
    std::strcpy(passwordBuffer, password);
    char errorText[255] = "";
    EXPECT_EQ(SQLLogOnSQLServerVer16(&record, &connection, passwordBuffer, 1, errorText), 0)
        << errorText;
    return connection;
  }

  static std::string host_;
  DriverLeakCheck leakCheck_;
};

inline std::string SystemTest::host_;

}  // namespace r3test
