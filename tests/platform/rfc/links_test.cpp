// Links: logon refusals with an actionable last error, return codes of calls,
// dead and unknown handles, and the faults a test can inject.
#include <gtest/gtest.h>

#include <string>

#include "rfc_fixture.h"

namespace rfctest {
namespace {

using Links = RfcTest;

struct RefusalCase {
  const char* name;
  const char* host;
  const char* client;
  const char* user;
  const char* password;
  const char* key;
  const char* messagePart;
};

TEST_F(Links, RefusedLogonGivesNoHandleAndAnActionableError) {
  const RefusalCase cases[] = {
      {"unknown host", "/systems/none.db", "100", "DEVELOPER", kPassword, "RFC_ERROR_COMMUNICATION",
       "'/systems/none.db' is unknown or not reachable"},
      {"no host", "", "100", "DEVELOPER", kPassword, "RFC_ERROR_COMMUNICATION", "no host name"},
      {"wrong password", kHost, "100", "DEVELOPER", "Wrong-Pw-42", "RFC_ERROR_LOGON_FAILURE",
       "password is incorrect"},
      {"wrong user", kHost, "100", "NOBODY", kPassword, "RFC_ERROR_LOGON_FAILURE",
       "password is incorrect"},
      {"unknown client", kHost, "999", "DEVELOPER", kPassword, "RFC_ERROR_LOGON_FAILURE",
       "Client 999"},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(OpenLink(c.host, c.client, c.user, c.password), RFC_HANDLE_NULL);
    RFC_ERROR_INFO info = LastError();
    EXPECT_STREQ(info.key, c.key);
    EXPECT_NE(std::string(info.message).find(c.messagePart), std::string::npos) << info.message;
    EXPECT_EQ(std::string(info.message).find(c.password), std::string::npos)
        << "the error shows the password";
  }
  EXPECT_EQ(RfcTestLinksOpened(), 0u);
}

TEST_F(Links, GoodLogonPingsAndCloses) {
  RFC_HANDLE handle = OpenGood();
  ASSERT_NE(handle, RFC_HANDLE_NULL) << LastError().message;
  EXPECT_EQ(RfcTestLinksOpened(), 1u);
  EXPECT_EQ(RfcTestOpenLinks(), 1u);
  EXPECT_EQ(PingLink(handle), RFC_OK);
  EXPECT_EQ(RfcTestCallsMade(), 1u);
  RfcClose(handle);
  EXPECT_EQ(RfcTestOpenLinks(), 0u);
}

TEST_F(Links, ClosedAndUnknownHandlesFailWithOne) {
  RFC_HANDLE closed = OpenGood();
  RfcClose(closed);
  RfcClose(closed);  // closing twice is harmless
  RFC_PARAMETER none[1] = {};
  RFC_TABLE noTables[1] = {};
  for (RFC_HANDLE handle : {closed, RFC_HANDLE_NULL, 4242u}) {
    SCOPED_TRACE(handle);
    char* exception = nullptr;
    EXPECT_EQ(RfcCallReceive(handle, "RFCPING", none, none, noTables, &exception), RFC_FAILURE);
    EXPECT_EQ(RfcCall(handle, "RFCPING", none, noTables), RFC_FAILURE);
    EXPECT_EQ(RfcReceive(handle, none, noTables, &exception), RFC_FAILURE);
    EXPECT_STREQ(LastError().key, "RFC_INVALID_HANDLE");
  }
  EXPECT_EQ(RfcTestCallsMade(), 0u) << "calls on dead handles are not counted";
}

TEST_F(Links, LostLinkHitsExactlyTheNthCallAndStaysDead) {
  RFC_HANDLE handle = OpenGood();
  RfcTestLoseLinkAtCall(3);
  EXPECT_EQ(PingLink(handle), RFC_OK);
  EXPECT_EQ(PingLink(handle), RFC_OK);
  EXPECT_EQ(PingLink(handle), RFC_FAILURE);
  EXPECT_STREQ(LastError().key, "RFC_ERROR_COMMUNICATION");
  EXPECT_EQ(PingLink(handle), RFC_FAILURE) << "a lost link stays lost";
  EXPECT_EQ(RfcTestOpenLinks(), 1u) << "until it is closed";
  RfcClose(handle);

  RFC_HANDLE fresh = OpenGood();
  EXPECT_EQ(PingLink(fresh), RFC_OK);
  RfcClose(fresh);
}

TEST_F(Links, SeveralArmedFaultsFireAtTheirOwnCalls) {
  RFC_HANDLE handle = OpenGood();
  RfcTestRaiseAtCall(1, "KVR_SECURITY_ERROR");
  RfcTestLoseLinkAtCall(2);
  RFC_PARAMETER none[1] = {};
  RFC_TABLE noTables[1] = {};
  char* exception = nullptr;
  EXPECT_EQ(RfcCallReceive(handle, "RFCPING", none, none, noTables, &exception), RFC_EXCEPTION);
  ASSERT_NE(exception, nullptr);
  EXPECT_STREQ(exception, "KVR_SECURITY_ERROR");
  EXPECT_EQ(PingLink(handle), RFC_FAILURE);
  RfcClose(handle);
}

TEST_F(Links, RefusedOpenFailsOnceWithAMessage) {
  RfcTestRefuseOpen(1);
  EXPECT_EQ(OpenGood(), RFC_HANDLE_NULL);
  EXPECT_NE(std::string(LastError().message).find("did not answer"), std::string::npos);
  RFC_HANDLE handle = OpenGood();
  EXPECT_NE(handle, RFC_HANDLE_NULL);
  EXPECT_EQ(RfcTestLinksOpened(), 1u);
  RfcClose(handle);
}

TEST_F(Links, UnknownFunctionModuleIsASystemFailure) {
  RFC_HANDLE handle = OpenGood();
  RFC_PARAMETER none[1] = {};
  RFC_TABLE noTables[1] = {};
  char* exception = nullptr;
  EXPECT_EQ(RfcCallReceive(handle, "Z_NO_SUCH_MODULE", none, none, noTables, &exception),
            RFC_SYS_EXCEPTION);
  EXPECT_STREQ(exception, "SYSTEM_FAILURE");
  RFC_ERROR_INFO info = LastError();
  EXPECT_STREQ(info.key, "FU_NOT_FOUND");
  EXPECT_NE(std::string(info.message).find("Z_NO_SUCH_MODULE"), std::string::npos);
  RfcClose(handle);
}

TEST_F(Links, ReceiveWithoutCallFails) {
  RFC_HANDLE handle = OpenGood();
  RFC_PARAMETER none[1] = {};
  RFC_TABLE noTables[1] = {};
  char* exception = nullptr;
  EXPECT_EQ(RfcReceive(handle, none, noTables, &exception), RFC_FAILURE);
  EXPECT_EQ(RfcCall(handle, "RFCPING", none, noTables), RFC_OK);
  EXPECT_EQ(RfcReceive(handle, none, noTables, &exception), RFC_OK);
  EXPECT_EQ(RfcReceive(handle, none, noTables, &exception), RFC_FAILURE) << "one reply per call";
  EXPECT_EQ(PingLink(handle), RFC_OK) << "the link survives the misuse";
  RfcClose(handle);
}

}  // namespace
}  // namespace rfctest
