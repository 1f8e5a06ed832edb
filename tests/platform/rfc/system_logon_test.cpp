// RfcOpen against a real system file: the refusals of the system's logon
// check reach the caller as an error record, never with the password.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "rfc_api.h"
#include "rfc_testing.h"
#include "system/system_admin.h"
#include "test_links.h"

namespace {

constexpr const char* kPassword = "Tr1cky-Secret";

class SystemLogon : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    char folder[] = "/tmp/rfc-logon-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    folder_ = folder;
    host_ = folder_ + "/dev.db";
    std::string error;
    ASSERT_TRUE(r3sim::CreateEmptySystem(host_, error)) << error;
    ASSERT_TRUE(r3sim::AddClient(host_, "100", "Test client", error)) << error;
    ASSERT_TRUE(r3sim::SetUser(host_, "100", "DEVELOPER", kPassword, error)) << error;
  }
  static void TearDownTestSuite() {
    std::remove(host_.c_str());
    rmdir(folder_.c_str());
  }

  static inline std::string folder_;
  static inline std::string host_;
};

TEST_F(SystemLogon, RefusalsNameTheProblemButNotThePassword) {
  struct Case {
    const char* name;
    std::string host;
    const char* client;
    const char* user;
    const char* password;
    const char* messagePart;
  };
  const Case cases[] = {
      {"wrong password", host_, "100", "DEVELOPER", "Tr1cky-SecreT", "password"},
      {"unknown user", host_, "100", "NOBODY", kPassword, "password"},
      {"unknown client", host_, "200", "DEVELOPER", kPassword, "200"},
      {"missing file", folder_ + "/none.db", "100", "DEVELOPER", kPassword, "none.db"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(rfctest::OpenLink(c.host.c_str(), c.client, c.user, c.password), RFC_HANDLE_NULL);
    RFC_ERROR_INFO info;
    ASSERT_EQ(RfcLastError(&info), 0);
    EXPECT_STRNE(info.key, "");
    std::string message = info.message;
    EXPECT_NE(message.find(c.messagePart), std::string::npos) << message;
    EXPECT_EQ(message.find(c.password), std::string::npos) << "the message shows the password";
  }
}

TEST_F(SystemLogon, GoodLogonAnswersThePing) {
  RFC_HANDLE handle = rfctest::OpenLink(host_.c_str(), "100", "developer", kPassword);
  ASSERT_NE(handle, RFC_HANDLE_NULL);
  EXPECT_EQ(rfctest::PingLink(handle), RFC_OK);
  RfcClose(handle);
  EXPECT_EQ(RfcTestOpenLinks(), 0u);
}

}  // namespace
