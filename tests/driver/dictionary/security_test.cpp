// Who may open what: the display check of tables and of ABAP data clusters,
// by S_TABU_DIS groups and by the system's security module, tried with the
// restricted user (groups MA, VC and &NC& only).
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "dictionary_system.h"
#include "system/system_admin.h"

namespace r3test {
namespace {

// The result of opening name as user; opened receives the caller's name
// buffer afterwards.
std::int32_t OpenAndClose(const char* user, const char* password, const char* name,
                          std::string* opened = nullptr) {
  r3::SapConnection* connection = DictionaryTest::LogOn(user, password);
  if (connection == nullptr) return -1;
  char buffer[80];
  std::snprintf(buffer, sizeof buffer, "%s", name);
  std::uint16_t recognised = 0;
  r3::DataFileHandle* handle = nullptr;
  char errorText[255] = "";
  const std::int32_t result =
      SQLOpenDataFileIfRecognizedVer19(connection, 0, buffer, 0, 0, &recognised, &handle, errorText);
  if (result == 4) {
    EXPECT_EQ(std::string(errorText).rfind("R/3 error:\nKVR_SECURITY_ERROR", 0), 0u) << errorText;
  }
  if (opened != nullptr) *opened = buffer;
  SQLCloseDataFile(0, &handle, 0);
  SQLLogOffSQLServer(connection, 0);
  return result;
}

// Changes the demo system for one block and puts it back.
void WithChange(const std::function<bool(std::string&)>& change, const std::function<bool(std::string&)>& undo,
                const std::function<void()>& body) {
  std::string error;
  ASSERT_TRUE(change(error)) << error;
  body();
  EXPECT_TRUE(undo(error)) << error;
}

class SecurityTest : public DictionaryTest {};

TEST_F(SecurityTest, TablesAndClustersByGroup) {
  struct Case {
    const char* name;
    std::int32_t limited;  // result for the restricted user
  };
  const Case cases[] = {
      {"MARA-Material master", 0},      // MA
      {"T001W", 0},                     // no group: &NC&
      {"VBAK-Sales orders", 4},         // VA
      {"CL PAYROLL_RESULTS-Payroll", 4},  // its cluster database table ZKVRINDX is ZK
      {"CL PAYROLL_NOTE", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(OpenAndClose(kLimitedUser, kLimitedPassword, c.name), c.limited);
    EXPECT_EQ(OpenAndClose(kUser, kPassword, c.name), 0);
  }
  const std::string& path = DemoSystemPath();
  WithChange([&](std::string& e) { return r3sim::GrantGroup(path, "100", kLimitedUser, "ZK", e); },
             [&](std::string& e) { return r3sim::RevokeGroup(path, "100", kLimitedUser, "ZK", e); },
             [] { EXPECT_EQ(OpenAndClose(kLimitedUser, kLimitedPassword, "CL PAYROLL_RESULTS"), 0); });
}

// Dictionary names are upper case: a name typed in any letter case is
// checked, described and read as the upper-case table.
TEST_F(SecurityTest, TheCheckHoldsWhateverTheLetterCaseOfTheName) {
  struct Case {
    const char* user;
    const char* password;
    const char* name;
    std::int32_t result;
    const char* opened;  // the caller's name afterwards
  };
  const Case byGroup[] = {
      {kLimitedUser, kLimitedPassword, "VBAP", 4, "VBAP"},
      {kLimitedUser, kLimitedPassword, "vbap", 4, "vbap"},
      {kLimitedUser, kLimitedPassword, "Vbap-Sales document items", 4, "Vbap-Sales document items"},
      {kLimitedUser, kLimitedPassword, "vBaK", 4, "vBaK"},
      {kLimitedUser, kLimitedPassword, "bseg", 4, "bseg"},
      {kLimitedUser, kLimitedPassword, "zkvrindx", 4, "zkvrindx"},
      {kUser, kPassword, "vbap-Sales document items", 0, "VBAP"},
      {kLimitedUser, kLimitedPassword, "mara", 0, "MARA"},
  };
  const Case byModule[] = {
      {kLimitedUser, kLimitedPassword, "MAKT", 4, "MAKT"},
      {kLimitedUser, kLimitedPassword, "makt", 4, "makt"},
      {kUser, kPassword, "makt", 0, "MAKT"},
  };
  const auto check = [](const Case& c) {
    SCOPED_TRACE(testing::Message() << c.user << " opens " << c.name);
    std::string opened;
    EXPECT_EQ(OpenAndClose(c.user, c.password, c.name, &opened), c.result);
    EXPECT_EQ(opened, c.opened);
  };
  for (const Case& c : byGroup) check(c);
  const std::string& path = DemoSystemPath();
  WithChange([&](std::string& e) { return r3sim::SetSecurityModule(path, true, e); },
             [&](std::string& e) { return r3sim::SetSecurityModule(path, false, e); },
             [&] {
               for (const Case& c : byModule) check(c);
             });
}

TEST_F(SecurityTest, TheSecurityModuleAloneDecidesWhenTheSystemHasIt) {
  const std::string& path = DemoSystemPath();
  WithChange([&](std::string& e) { return r3sim::SetSecurityModule(path, true, e); },
             [&](std::string& e) { return r3sim::SetSecurityModule(path, false, e); }, [&] {
               // The groups no longer count; the module refuses MAKT only.
               EXPECT_EQ(OpenAndClose(kLimitedUser, kLimitedPassword, "VBAK"), 0);
               EXPECT_EQ(OpenAndClose(kLimitedUser, kLimitedPassword, "MAKT"), 4);
               EXPECT_EQ(OpenAndClose(kLimitedUser, kLimitedPassword, "CL PAYROLL_RESULTS"), 0);
               // A cluster is checked as its cluster database table.
               WithChange(
                   [&](std::string& e) { return r3sim::DenyTable(path, "100", kLimitedUser, "ZKVRINDX", e); },
                   [&](std::string& e) { return r3sim::AllowTable(path, "100", kLimitedUser, "ZKVRINDX", e); },
                   [] {
                     EXPECT_EQ(OpenAndClose(kLimitedUser, kLimitedPassword, "CL PAYROLL_RESULTS"), 4);
                     EXPECT_EQ(OpenAndClose(kUser, kPassword, "CL PAYROLL_RESULTS"), 0);
                   });
             });
}

}  // namespace
}  // namespace r3test
