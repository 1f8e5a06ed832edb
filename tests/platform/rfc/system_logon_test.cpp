// RfcOpen against a real system file: the refusals of the system's logon
// check reach the caller as an error record, never with the password.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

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

// A wrong client, user or password gets one text, so that a caller cannot
// tell which was wrong; a missing file is named.
TEST_F(SystemLogon, RefusalsTellNothingOfTheLogonAndNeverShowThePassword) {
  const std::string refused = "Name or password is incorrect; please repeat the logon";
  struct Case {
    const char* name;
    std::string host;
    const char* client;
    const char* user;
    const char* password;
    std::string message;
  };
  const Case cases[] = {
      {"wrong password", host_, "100", "DEVELOPER", "Tr1cky-SecreT", refused},
      {"unknown user", host_, "100", "NOBODY", kPassword, refused},
      {"unknown client", host_, "200", "DEVELOPER", kPassword, refused},
      {"missing file", folder_ + "/none.db", "100", "DEVELOPER", kPassword, "none.db"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(rfctest::OpenLink(c.host.c_str(), c.client, c.user, c.password), RFC_HANDLE_NULL);
    RFC_ERROR_INFO info;
    ASSERT_EQ(RfcLastError(&info), 0);
    EXPECT_STRNE(info.key, "");
    std::string message = info.message;
    if (c.message == refused) {
      EXPECT_STREQ(info.key, "RFC_ERROR_LOGON_FAILURE");
      EXPECT_EQ(message, refused);
    } else {
      EXPECT_NE(message.find(c.message), std::string::npos) << message;
    }
    EXPECT_EQ(message.find(c.password), std::string::npos) << "the message shows the password";
  }
}

// Failed passwords in a row lock a user (5 unless the system says
// otherwise); a good logon before that starts the count again, and a locked
// user's logons get the same text as a wrong password until it is unlocked.
TEST_F(SystemLogon, FailedPasswordsInARowLockTheUser) {
  std::string error;
  ASSERT_TRUE(r3sim::SetUser(host_, "100", "TRIER", "Right-0ne", error)) << error;
  auto logOn = [&](const char* password) {
    RFC_HANDLE handle = rfctest::OpenLink(host_.c_str(), "100", "TRIER", password);
    if (handle != RFC_HANDLE_NULL) RfcClose(handle);
    return handle != RFC_HANDLE_NULL;
  };
  auto failTimes = [&](int times) {
    for (int i = 0; i < times; ++i) ASSERT_FALSE(logOn("Wr0ng"));
  };
  auto lastMessage = [] {
    RFC_ERROR_INFO info;
    RfcLastError(&info);
    return std::string(info.message);
  };
  failTimes(4);
  EXPECT_TRUE(logOn("Right-0ne")) << "four in a row do not lock";
  failTimes(4);
  EXPECT_TRUE(logOn("Right-0ne")) << "the good logon started the count again";
  failTimes(5);
  std::string wrong = lastMessage();
  EXPECT_FALSE(logOn("Right-0ne")) << "five in a row lock";
  EXPECT_EQ(lastMessage(), wrong);
  std::vector<r3sim::UserInfo> users;
  ASSERT_TRUE(r3sim::ListUsers(host_, users, error)) << error;
  for (const r3sim::UserInfo& user : users) EXPECT_EQ(user.locked, user.user == "TRIER") << user.user;

  ASSERT_TRUE(r3sim::UnlockUser(host_, "100", "trier", error)) << error;
  EXPECT_TRUE(logOn("Right-0ne"));
  ASSERT_TRUE(r3sim::SetFailsToLock(host_, 2, error)) << error;
  failTimes(2);
  EXPECT_FALSE(logOn("Right-0ne")) << "the system's own setting";
  EXPECT_FALSE(r3sim::SetFailsToLock(host_, 0, error));
  ASSERT_TRUE(r3sim::SetFailsToLock(host_, 5, error)) << error;
  ASSERT_TRUE(r3sim::UnlockUser(host_, "100", "TRIER", error)) << error;
}

TEST_F(SystemLogon, GoodLogonAnswersThePing) {
  RFC_HANDLE handle = rfctest::OpenLink(host_.c_str(), "100", "developer", kPassword);
  ASSERT_NE(handle, RFC_HANDLE_NULL);
  EXPECT_EQ(rfctest::PingLink(handle), RFC_OK);
  RfcClose(handle);
  EXPECT_EQ(RfcTestOpenLinks(), 0u);
}

}  // namespace
