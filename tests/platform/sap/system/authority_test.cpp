// Logon checks, S_TABU_DIS authority checks for the demo's users, and the
// security module Z_QDL_CHECK_TABSEC listed or not listed in TFDIR.
#include <gtest/gtest.h>

#include <filesystem>

#include "system_admin.h"
#include "system_fixture.h"

namespace r3sim::testing {
namespace {

int Check(SapSystem& system, const std::string& user, const std::string& group, const std::string& activity = "03") {
  return system.AuthorityCheck(Session("100", user), "S_TABU_DIS", {{"DICBERCLS", group}, {"ACTVT", activity}});
}

TEST(LogonTest, AcceptsTheDemoUsersAndRefusesEverythingElse) {
  auto system = OpenDemo();
  ASSERT_TRUE(system);
  struct Case {
    const char* client;
    const char* user;
    const char* password;
    const char* language;
    bool accepted;
    const char* messagePart;
  };
  const Case cases[] = {
      {"100", "DEMO", "demo", "E", true, ""},
      {"100", "demo", "demo", "D", true, ""},  // user names are case-insensitive
      {"100", "LIMITED", "limited", "EN", true, ""},
      {"200", "DEMO", "demo", "", true, ""},
      {"100", "DEMO", "DEMO", "E", false, "password"},  // passwords are not
      {"100", "DEMO", "", "E", false, "password"},
      {"100", "NOBODY", "demo", "E", false, "password"},
      {"200", "LIMITED", "limited", "E", false, "password"},
      {"300", "DEMO", "demo", "E", false, "password"},  // an unknown client is not told apart
      {"100", "DEMO", "demo", "Q", false, "Language Q"},
  };
  for (const Case& c : cases) {
    LogonRefusal refusal;
    EXPECT_EQ(system->CheckLogon(c.client, c.user, c.password, c.language, refusal), c.accepted)
        << c.client << " " << c.user << " " << c.password;
    if (!c.accepted) {
      EXPECT_EQ(refusal.key, "RFC_ERROR_LOGON_FAILURE");
      EXPECT_NE(refusal.message.find(c.messagePart), std::string::npos) << refusal.message;
    }
  }
  EXPECT_EQ(system->LogonLanguage("EN"), "E");
  EXPECT_EQ(system->LogonLanguage("d"), "D");
  EXPECT_EQ(system->LogonLanguage(""), "E");
}

// A password set in UTF-8 is given at logon in the logon code page.
TEST(LogonTest, PasswordsComeInTheLogonCodePage) {
  TempFolder folder;
  std::string path = folder.File("umlaut.r3s"), error;
  ASSERT_TRUE(CreateDemoSystem(path, 1, error)) << error;
  ASSERT_TRUE(SetUser(path, "100", "mueller", "gr\xC3\xBCn", error)) << error;
  auto system = SapSystem::Open(path, error);
  ASSERT_TRUE(system) << error;
  LogonRefusal refusal;
  EXPECT_TRUE(system->CheckLogon("100", "MUELLER", "gr\xFCn", "E", refusal)) << refusal.message;
  EXPECT_FALSE(system->CheckLogon("100", "MUELLER", "gr\xC3\xBCn", "E", refusal));
}

TEST(LogonTest, OpenRefusesMissingFilesAndFilesThatAreNoSystem) {
  TempFolder folder;
  std::string error;
  EXPECT_FALSE(SapSystem::Open(folder.File("missing.r3s"), error));
  EXPECT_NE(error.find("no system file"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(folder.File("missing.r3s")));  // and does not create it
  {
    std::FILE* f = std::fopen(folder.File("junk.r3s").c_str(), "w");
    std::fputs("not a database", f);
    std::fclose(f);
  }
  EXPECT_FALSE(SapSystem::Open(folder.File("junk.r3s"), error));
}

TEST(AuthorityTest, FullAndRestrictedUsers) {
  auto system = OpenDemo();
  ASSERT_TRUE(system);
  struct Case {
    const char* user;
    const char* group;
    const char* activity;
    int subrc;
  };
  const Case cases[] = {
      {"DEMO", "VA", "03", 0},    {"DEMO", "&NC&", "03", 0}, {"DEMO", "SS", "02", 0},
      {"LIMITED", "MA", "03", 0}, {"LIMITED", "VC", "03", 0}, {"LIMITED", "&NC&", "03", 0},
      {"LIMITED", "VA", "03", 4}, {"LIMITED", "MA", "02", 4}, {"LIMITED", "", "03", 4},
      {"NOBODY", "MA", "03", 4},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Check(*system, c.user, c.group, c.activity), c.subrc) << c.user << " " << c.group << " " << c.activity;
  }
  // An unknown object or a field the object does not have: 12, not 4.
  EXPECT_EQ(system->AuthorityCheck(Session("100", "DEMO"), "S_OTHER", {{"ACTVT", "03"}}), 12);
  EXPECT_EQ(system->AuthorityCheck(Session("100", "DEMO"), "S_TABU_DIS", {{"DICBERCLS", "VA"}, {"NOSUCH", "03"}}), 12);
  // Client 200 has its own users: LIMITED does not exist there.
  EXPECT_EQ(system->AuthorityCheck(Session("200", "LIMITED"), "S_TABU_DIS", {{"DICBERCLS", "MA"}, {"ACTVT", "03"}}), 4);
}

TEST(AuthorityTest, GrantAndRevokeChangeTheAnswer) {
  TempFolder folder;
  std::string path = folder.File("grants.r3s"), error;
  ASSERT_TRUE(CreateDemoSystem(path, 1, error)) << error;
  ASSERT_TRUE(GrantGroup(path, "100", "limited", "va", error)) << error;
  {
    auto system = SapSystem::Open(path, error);
    EXPECT_EQ(Check(*system, "LIMITED", "VA"), 0);
  }
  ASSERT_TRUE(RevokeGroup(path, "100", "LIMITED", "VA", error)) << error;
  EXPECT_FALSE(RevokeGroup(path, "100", "LIMITED", "VA", error));
  EXPECT_FALSE(GrantGroup(path, "100", "NOBODY", "VA", error));
  ASSERT_TRUE(SetUser(path, "100", "newbie", "s3cret", error)) << error;
  std::vector<UserInfo> users;
  ASSERT_TRUE(ListUsers(path, users, error)) << error;
  ASSERT_EQ(users.size(), 4u);
  EXPECT_EQ(users[1].user, "LIMITED");
  EXPECT_EQ(users[1].groups, (std::vector<std::string>{"&NC&", "MA", "VC"}));
  EXPECT_EQ(users[1].deniedTables, std::vector<std::string>{"MAKT"});
  EXPECT_EQ(users[2].user, "NEWBIE");
  auto system = SapSystem::Open(path, error);
  LogonRefusal refusal;
  EXPECT_TRUE(system->CheckLogon("100", "NEWBIE", "s3cret", "E", refusal));
  EXPECT_EQ(Check(*system, "LIMITED", "VA"), 4);
  EXPECT_EQ(Check(*system, "NEWBIE", "MA"), 4);
}

TEST(AuthorityTest, SecurityModuleIsCallableExactlyWhenListed) {
  TempFolder folder;
  std::string path = folder.File("tabsec.r3s"), error;
  ASSERT_TRUE(CreateDemoSystem(path, 1, error)) << error;
  abap::FunctionCall call;
  call.name = "Z_QDL_CHECK_TABSEC";
  auto ask = [&](SapSystem& system, const std::string& table) {
    call.exporting = {{"QDTABNAME", abap::SqlValue::OfText(table)}};
    return system.CallFunction(Session("100", "LIMITED"), call).exception;
  };
  {
    auto system = SapSystem::Open(path, error);
    EXPECT_FALSE(system->FunctionExists("Z_QDL_CHECK_TABSEC"));
    EXPECT_THROW(system->CallFunction(Session("100", "LIMITED"), call), abap::SystemFailure);
  }
  ASSERT_TRUE(SetSecurityModule(path, true, error)) << error;
  {
    auto system = SapSystem::Open(path, error);
    EXPECT_TRUE(system->FunctionExists("z_qdl_check_tabsec"));
    // Its own configuration decides: MAKT is denied although S_TABU_DIS
    // allows group MA, VBAK is allowed although S_TABU_DIS does not.
    EXPECT_EQ(ask(*system, "MAKT"), "KVR_SECURITY_ERROR");
    EXPECT_EQ(ask(*system, "makt"), "KVR_SECURITY_ERROR") << "names are compared as stored";
    EXPECT_EQ(ask(*system, "VBAK"), "");
    EXPECT_EQ(system->CallFunction(Session("100", "DEMO"), call).exception, "");
  }
  ASSERT_TRUE(DenyTable(path, "100", "LIMITED", "VB*", error)) << error;
  {
    auto system = SapSystem::Open(path, error);
    EXPECT_EQ(ask(*system, "VBAK"), "KVR_SECURITY_ERROR");
    EXPECT_EQ(ask(*system, "Vbap"), "KVR_SECURITY_ERROR") << "a prefix in another case";
    EXPECT_EQ(ask(*system, "KNA1"), "");
  }
  ASSERT_TRUE(SetSecurityModule(path, false, error)) << error;
  auto system = SapSystem::Open(path, error);
  EXPECT_FALSE(system->FunctionExists("Z_QDL_CHECK_TABSEC"));
}

}  // namespace
}  // namespace r3sim::testing
