// Logging on and off through the exports, on the demo system: silent logons,
// the logon dialog with its retry, the registry and the connect information.
#include <malloc.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "connection/rfc_connection.h"
#include "connection/sap_connection.h"
#include "interface/exports.h"
#include "resources/resource_ids.h"
#include "driver_system_test.h"

namespace r3test {
namespace {

using win32_testing::Clear;
using win32_testing::ExpectDialog;
using win32_testing::Inspect;
using win32_testing::Press;
using win32_testing::Type;

std::string EditText(HWND dialog, int id) {
  char text[100] = "";
  GetDlgItemTextA(dialog, id, text, sizeof text);
  return text;
}

// True when text occurs anywhere in the process-wide RFC option block.
bool OptionBlockHolds(const std::string& text) {
  std::size_t size = 0;
  const unsigned char* bytes = r3::connection_testing::RfcOptionBlockBytes(size);
  return std::search(bytes, bytes + size, text.begin(), text.end()) != bytes + size;
}

class LogonTest : public SystemTest {};

TEST_F(LogonTest, SilentLogonWritesTheValuesBack) {
  r3::ServerLogonRecord record = Record();
  r3::SapConnection* connection = nullptr;
  char password[] = "demo";
  char errorText[255] = "";
  ASSERT_EQ(SQLLogOnSQLServerVer16(&record, &connection, password, 1, errorText), 0) << errorText;
  ASSERT_NE(connection, nullptr);
  EXPECT_STREQ(record.options,
               "Client=100;Sys=DEV;SysNum=0;Lang=E;Trace=0;Group=;MsgSvr=;Enabled=0;Default=0;Cap=;");
  EXPECT_STREQ(record.serverKind, "SAP R/3");
  EXPECT_EQ(record.serverName, host_);
  EXPECT_STREQ(record.userId, kDemo.user);
  EXPECT_EQ(record.clearedWord1, 0);
  EXPECT_EQ(record.clearedWord2, 0);
  EXPECT_STREQ(password, kDemo.password);
  EXPECT_EQ(connection->silent, 1);
  EXPECT_NE(connection->rfcHandle, 0u);
  EXPECT_TRUE(win32_testing::Dialogs().empty());
  EXPECT_EQ(RfcTestLinksOpened(), 1u);
  EXPECT_EQ(win32_testing::CurrentCursor(), win32_testing::ArrowCursor());
  EXPECT_FALSE(OptionBlockHolds(kDemo.password)) << "the RFC option block kept the password";
  EXPECT_EQ(SQLLogOffSQLServer(connection, 0), 0);
  EXPECT_EQ(SQLLogOffSQLServer(nullptr, 0), 0);
}

// The option text written back holds the values the link was opened with.
TEST_F(LogonTest, OptionTextWrittenBack) {
  struct Case {
    const char* options;
    const char* written;
  };
  const Case cases[] = {
      {"Client=100;Sys=DEV;SysNum=123;Lang=E;",
       "Client=100;Sys=DEV;SysNum=23;Lang=E;Trace=0;Group=;MsgSvr=;Enabled=0;Default=0;Cap=;"},
      {"Cap=Report;Trace=5;Default=1;Enabled=-1;MsgSvr=ms;Group=PUBLIC;Lang=D;Sys=QAS;Client=100",
       "Client=100;Sys=QAS;SysNum=0;Lang=D;Trace=0;Group=PUBLIC;MsgSvr=ms;Enabled=1;Default=1;Cap=Report;"},
  };
  for (const Case& c : cases) {
    r3::ServerLogonRecord record = Record(c.options);
    r3::SapConnection* connection = nullptr;
    char password[] = "demo";
    char errorText[255] = "";
    ASSERT_EQ(SQLLogOnSQLServerVer16(&record, &connection, password, 1, errorText), 0)
        << c.options << ": " << errorText;
    EXPECT_STREQ(record.options, c.written) << c.options;
    SQLLogOffSQLServer(connection, 0);
  }
}

TEST_F(LogonTest, RefusedLogonsWithoutDialog) {
  struct Case {
    const char* name;
    const char* options;
    const char* user;
    const char* password;
    bool noHost;
    std::int32_t result;
    const char* textStart;
  };
  const std::string tooLong(20, 'p');
  const Case cases[] = {
      {"wrong password", kDemoOptions, kDemo.user, "wrong-one", false, 12, "R/3 error:\nUnable to logon to SAP server\n"},
      {"unknown client", "Client=300;", kDemo.user, kDemo.password, false, 12, "R/3 error:\nUnable to logon to SAP server\n"},
      {"user of another client", "Client=200;Sys=DEV;", kLimited.user, kLimited.password, false, 12,
       "R/3 error:\nUnable to logon to SAP server\n"},
      {"no host name", kDemoOptions, kDemo.user, kDemo.password, true, 12, "R/3 error:\nUnable to logon to SAP server\n"},
      {"password too long for the RFC options", kDemoOptions, kDemo.user, tooLong.c_str(), false, 12,
       "R/3 error:\nUnable to logon to SAP server\nThe password is longer than"},
  };
  for (const Case& c : cases) {
    RfcTestReset();
    r3::ServerLogonRecord record = Record(c.options, c.user);
    if (c.noHost) record.serverName[0] = '\0';
    r3::SapConnection* connection = reinterpret_cast<r3::SapConnection*>(&record);
    std::string password = c.password;
    char errorText[255] = "";
    EXPECT_EQ(SQLLogOnSQLServerVer16(&record, &connection, password.data(), 1, errorText), c.result)
        << c.name;
    EXPECT_EQ(connection, nullptr) << c.name;
    std::string text = errorText;
    EXPECT_EQ(text.rfind(c.textStart, 0), 0u) << c.name << ": " << text;
    EXPECT_EQ(text.find(c.password), std::string::npos) << c.name << ": the password shows";
    EXPECT_EQ(RfcTestLinksOpened(), 0u) << c.name;
    EXPECT_TRUE(win32_testing::MessageBoxes().empty()) << c.name;
    EXPECT_TRUE(win32_testing::Dialogs().empty()) << c.name;
    EXPECT_FALSE(OptionBlockHolds(c.password)) << c.name << ": the RFC option block kept the password";
  }
}

TEST_F(LogonTest, PromptModes) {
  r3::ServerLogonRecord record = Record();
  r3::SapConnection* connection = nullptr;
  char password[] = "demo";
  char errorText[255] = "";
  r3::ExtendableLogonOptions options{8, 0, 0, 3};
  EXPECT_EQ(SQLLogOnSQLServerWithExtendableOptions(&record, &connection, password, 0, &options,
                                                   errorText),
            7);
  EXPECT_EQ(connection, nullptr);

  // Prompt mode 0 never shows the dialog, and the connection is not silent.
  options.promptMode = 0;
  ASSERT_EQ(SQLLogOnSQLServerWithExtendableOptions(&record, &connection, password, 0, &options,
                                                   errorText),
            0)
      << errorText;
  EXPECT_EQ(connection->silent, 0);
  EXPECT_TRUE(win32_testing::Dialogs().empty());
  SQLLogOffSQLServer(connection, 0);
}

TEST_F(LogonTest, CancelInTheDialog) {
  win32_testing::SetScript({ExpectDialog(IDD_LOGON), Press(IDCANCEL)});
  r3::ServerLogonRecord record = Record();
  r3::SapConnection* connection = nullptr;
  char password[] = "demo";
  char errorText[255] = "";
  EXPECT_EQ(SQLLogOnSQLServerVer16(&record, &connection, password, 0, errorText), 6);
  EXPECT_EQ(connection, nullptr);
  EXPECT_EQ(RfcTestLinksOpened(), 0u);
  EXPECT_STREQ(record.options, kDemoOptions) << "a cancelled logon writes nothing back";
}

// A wrong password in the dialog shows "Logon error", then the dialog again
// with what was typed; the corrected logon (here another user with a password
// of the dialog's full 12 characters) succeeds, and that password goes back
// to the caller as at most 12 characters and a NUL.
TEST_F(LogonTest, DialogRetryAfterWrongPassword) {
  win32_testing::SetScript({
      ExpectDialog(IDD_LOGON),
      Inspect([](HWND dialog) {
        EXPECT_EQ(EditText(dialog, IDC_LOGON_DESTINATION), "DEV");
        EXPECT_EQ(EditText(dialog, IDC_LOGON_SYSTEM_NUMBER), "00");
        EXPECT_EQ(EditText(dialog, IDC_LOGON_CLIENT), "100");
        EXPECT_EQ(EditText(dialog, IDC_LOGON_USER), kDemo.user);
        EXPECT_EQ(EditText(dialog, IDC_LOGON_PASSWORD), kDemo.password);
        EXPECT_EQ(EditText(dialog, IDC_LOGON_LANGUAGE), "E");
      }),
      Clear(IDC_LOGON_PASSWORD),
      Type(IDC_LOGON_PASSWORD, "wrong"),
      Clear(IDC_LOGON_LANGUAGE),
      Type(IDC_LOGON_LANGUAGE, "D"),
      Press(IDOK),
      ExpectDialog(IDD_LOGON),
      Inspect([](HWND dialog) {
        EXPECT_EQ(EditText(dialog, IDC_LOGON_USER), kDemo.user);
        EXPECT_EQ(EditText(dialog, IDC_LOGON_PASSWORD), "wrong");
        EXPECT_EQ(EditText(dialog, IDC_LOGON_LANGUAGE), "D");
      }),
      Clear(IDC_LOGON_USER),
      Type(IDC_LOGON_USER, kPilot.user),
      Clear(IDC_LOGON_PASSWORD),
      Type(IDC_LOGON_PASSWORD, kPilot.password),
      Press(IDOK),
  });
  r3::ServerLogonRecord record = Record();
  r3::SapConnection* connection = nullptr;
  char password[32];
  std::memset(password, '#', sizeof password);
  std::strcpy(password, kDemo.password);
  char errorText[255] = "";
  ASSERT_EQ(SQLLogOnSQLServerVer16(&record, &connection, password, 0, errorText), 0) << errorText;
  ASSERT_EQ(win32_testing::Dialogs().size(), 2u);
  ASSERT_EQ(win32_testing::MessageBoxes().size(), 1u);
  const win32_testing::MessageBoxRecord& box = win32_testing::MessageBoxes()[0];
  EXPECT_EQ(box.caption, "Logon error");
  EXPECT_EQ(box.type, static_cast<UINT>(MB_ICONEXCLAMATION | MB_OK));
  EXPECT_EQ(box.owner, nullptr);
  EXPECT_EQ(box.text.rfind("R/3 error:\nUnable to logon to SAP server\n", 0), 0u) << box.text;
  EXPECT_EQ(box.text.find("wrong"), std::string::npos) << "the password shows: " << box.text;
  EXPECT_FALSE(OptionBlockHolds(kPilot.password)) << "the RFC option block kept the password";

  EXPECT_STREQ(password, kPilot.password) << "the dialog's password goes back to the caller";
  EXPECT_EQ(std::string(password + 13, sizeof password - 13), std::string(sizeof password - 13, '#'))
      << "more than 12 characters and a NUL were written";
  EXPECT_STREQ(record.userId, kPilot.user);
  EXPECT_STREQ(record.options,
               "Client=100;Sys=DEV;SysNum=0;Lang=D;Trace=0;Group=;MsgSvr=;Enabled=0;Default=0;Cap=;");
  EXPECT_EQ(connection->silent, 0);

  char handedOut[32];
  std::uint32_t sizes[4] = {0, 0, 0, sizeof handedOut};
  std::uint32_t handle = 0;
  ASSERT_EQ(SQLFetchSAPConnectInfo(0, nullptr, &sizes[0], nullptr, &sizes[1], nullptr, &sizes[2],
                                   handedOut, &sizes[3], &handle),
            0);
  EXPECT_STREQ(handedOut, kPilot.password) << "the connect information hands out the password used";
  EXPECT_EQ(handle, connection->rfcHandle);
  SQLLogOffSQLServer(connection, 0);
}

// Cancel in the dialog shown again after a failed attempt ends the logon.
TEST_F(LogonTest, CancelAfterAFailedAttempt) {
  win32_testing::SetScript({ExpectDialog(IDD_LOGON), Clear(IDC_LOGON_PASSWORD),
                            Type(IDC_LOGON_PASSWORD, "wrong"), Press(IDOK),
                            ExpectDialog(IDD_LOGON), Press(IDCANCEL)});
  r3::ServerLogonRecord record = Record();
  r3::SapConnection* connection = nullptr;
  char password[] = "demo";
  char errorText[255] = "";
  EXPECT_EQ(SQLLogOnSQLServerVer16(&record, &connection, password, 0, errorText), 6);
  EXPECT_EQ(connection, nullptr);
  EXPECT_EQ(win32_testing::MessageBoxes().size(), 1u);
  EXPECT_STREQ(password, kDemo.password) << "a failed logon hands no password back";
}

// What SQLFetchSAPConnectInfo hands out, read with buffers of the right size.
struct ConnectInfo {
  std::int32_t result = -1;
  std::string server, options, user, password;
  std::uint32_t handle = 99;
};

ConnectInfo FetchInfo(std::int32_t tag) {
  ConnectInfo info;
  std::uint32_t lengths[4] = {0, 0, 0, 0};
  info.result = SQLFetchSAPConnectInfo(tag, nullptr, &lengths[0], nullptr, &lengths[1], nullptr,
                                       &lengths[2], nullptr, &lengths[3], &info.handle);
  if (info.result != 0) return info;
  std::vector<char> texts[4];
  for (int i = 0; i < 4; ++i) {
    texts[i].assign(lengths[i] + 1, '#');
    ++lengths[i];
  }
  SQLFetchSAPConnectInfo(tag, texts[0].data(), &lengths[0], texts[1].data(), &lengths[1],
                         texts[2].data(), &lengths[2], texts[3].data(), &lengths[3], &info.handle);
  info.server = texts[0].data();
  info.options = texts[1].data();
  info.user = texts[2].data();
  info.password = texts[3].data();
  return info;
}

TEST_F(LogonTest, RegistryAndConnectInformation) {
  ConnectInfo none = FetchInfo(0);
  EXPECT_EQ(none.result, 12);
  EXPECT_EQ(none.handle, 0u);

  r3::SapConnection* a = LogOnSilently();
  r3::SapConnection* b = LogOnSilently();
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  ASSERT_NE(a->rfcHandle, b->rfcHandle);

  ConnectInfo info = FetchInfo(5);
  EXPECT_EQ(info.result, 0);
  EXPECT_EQ(info.handle, b->rfcHandle) << "a new tag goes to the newest";
  EXPECT_EQ(info.server, host_);
  EXPECT_EQ(info.options,
            "Client=100;Sys=DEV;SysNum=0;Lang=E;Trace=0;Group=;MsgSvr=;Enabled=0;Default=0;Cap=;");
  EXPECT_EQ(info.user, kDemo.user);
  EXPECT_EQ(info.password, kDemo.password);
  EXPECT_EQ(FetchInfo(0).handle, a->rfcHandle) << "tag 0 is still A's";
  EXPECT_EQ(FetchInfo(7).handle, b->rfcHandle) << "B is re-tagged 7";
  EXPECT_EQ(FetchInfo(5).handle, b->rfcHandle) << "no entry has tag 5 any more";

  // A buffer exactly as long as the text receives nothing.
  char user[9];
  std::memset(user, '#', sizeof user);
  std::uint32_t lengths[4] = {0, 0, static_cast<std::uint32_t>(std::strlen(kDemo.user)), 0};
  std::uint32_t handle = 0;
  SQLFetchSAPConnectInfo(5, nullptr, &lengths[0], nullptr, &lengths[1], user, &lengths[2],
                         nullptr, &lengths[3], &handle);
  EXPECT_EQ(lengths[2], std::strlen(kDemo.user));
  EXPECT_EQ(user[0], '#');

  // Log-off removes exactly its own entry.
  EXPECT_EQ(SQLLogOffSQLServer(a, 0), 0);
  {
    r3::DriverLockGuard lock;
    ASSERT_EQ(r3::Registry().Count(), 1u);
    EXPECT_EQ(r3::Registry().Newest()->rfcHandle, b->rfcHandle);
  }
  EXPECT_EQ(SQLLogOffSQLServer(b, 0), 0);
}

// A password longer than the RFC options take, with the dialog: "Logon
// error", then the dialog with an empty password field for a shorter one.
TEST_F(LogonTest, DialogOffersAShorterPasswordForOneTooLong) {
  win32_testing::SetScript({
      ExpectDialog(IDD_LOGON),
      Inspect([](HWND dialog) {
        EXPECT_EQ(EditText(dialog, IDC_LOGON_USER), kDemo.user);
        EXPECT_EQ(EditText(dialog, IDC_LOGON_PASSWORD), "") << "the long password was cut";
      }),
      Type(IDC_LOGON_PASSWORD, kDemo.password),
      Press(IDOK),
  });
  r3::ServerLogonRecord record = Record();
  r3::SapConnection* connection = nullptr;
  char password[32] = "twenty-characters-pw";
  char errorText[255] = "";
  ASSERT_EQ(SQLLogOnSQLServerVer16(&record, &connection, password, 0, errorText), 0) << errorText;
  ASSERT_EQ(win32_testing::MessageBoxes().size(), 1u);
  const win32_testing::MessageBoxRecord& box = win32_testing::MessageBoxes()[0];
  EXPECT_EQ(box.caption, "Logon error");
  EXPECT_EQ(box.text.rfind("R/3 error:\nUnable to logon to SAP server\nThe password is longer than", 0),
            0u)
      << box.text;
  EXPECT_EQ(box.text.find("twenty"), std::string::npos) << "the password shows: " << box.text;
  EXPECT_STREQ(password, kDemo.password) << "the password typed goes back to the caller";
  SQLLogOffSQLServer(connection, 0);
}

// A caller's password longer than a typed one is used whole and handed back
// untouched, without dialog and through a dialog that leaves it as it is.
TEST_F(LogonTest, LongCallerPasswordIsNotWrittenBack) {
  for (std::int32_t noDialog : {1, 0}) {
    win32_testing::Reset();
    if (noDialog == 0) win32_testing::SetScript({ExpectDialog(IDD_LOGON), Press(IDOK)});
    r3::ServerLogonRecord record = Record(kDemoOptions, kLong.user);
    r3::SapConnection* connection = nullptr;
    char password[32];
    std::strcpy(password, kLong.password);
    char errorText[255] = "";
    ASSERT_EQ(SQLLogOnSQLServerVer16(&record, &connection, password, noDialog, errorText), 0)
        << noDialog << ": " << errorText;
    EXPECT_STREQ(password, kLong.password) << noDialog;
    EXPECT_EQ(FetchInfo(0).password, kLong.password) << noDialog;
    SQLLogOffSQLServer(connection, 0);
  }
}

// What a released driver block still holds: every block released while a
// test watches is searched for the watched texts.
class ReleasedBlocks {
 public:
  explicit ReleasedBlocks(std::vector<std::string> secrets) {
    secrets_ = std::move(secrets);
    found_.clear();
    r3::heap_testing::WatchReleases(&Watch);
  }
  ~ReleasedBlocks() { r3::heap_testing::WatchReleases(nullptr); }
  ReleasedBlocks(const ReleasedBlocks&) = delete;
  ReleasedBlocks& operator=(const ReleasedBlocks&) = delete;
  const std::vector<std::string>& Found() const { return found_; }

 private:
  static void Watch(const void* block) {
    const char* bytes = static_cast<const char*>(block);
    std::string_view content(bytes, malloc_usable_size(const_cast<void*>(block)));
    for (const std::string& secret : secrets_) {
      if (content.find(secret) != std::string_view::npos) found_.push_back(secret);
    }
  }
  static inline std::vector<std::string> secrets_;
  static inline std::vector<std::string> found_;
};

// No password stays behind in released memory: not the logon's copy, not the
// copy a dialog replaced, not the registry's.
TEST_F(LogonTest, PasswordsAreWipedBeforeRelease) {
  ReleasedBlocks released({kDemo.password, kPilot.password});
  r3::SapConnection* silent = LogOnSilently(kPilot.user, kPilot.password);
  ASSERT_NE(silent, nullptr);
  EXPECT_EQ(SQLLogOffSQLServer(silent, 0), 0);

  win32_testing::SetScript({ExpectDialog(IDD_LOGON), Clear(IDC_LOGON_USER),
                            Type(IDC_LOGON_USER, kPilot.user), Clear(IDC_LOGON_PASSWORD),
                            Type(IDC_LOGON_PASSWORD, kPilot.password), Press(IDOK)});
  r3::ServerLogonRecord record = Record();
  r3::SapConnection* connection = nullptr;
  char password[32];
  std::strcpy(password, kDemo.password);
  char errorText[255] = "";
  ASSERT_EQ(SQLLogOnSQLServerVer16(&record, &connection, password, 0, errorText), 0) << errorText;
  EXPECT_EQ(SQLLogOffSQLServer(connection, 0), 0);
  EXPECT_TRUE(released.Found().empty()) << "a released block held " << released.Found()[0];
}

// Log-off finds the connection's own entry also when another connection
// holds the same RFC handle (both links lost: handle 0).
TEST_F(LogonTest, LogOffRemovesItsOwnEntry) {
  r3::SapConnection* a = LogOnSilently();
  r3::SapConnection* b = LogOnSilently();
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  for (r3::SapConnection* lost : {a, b}) {
    r3::CloseRfcConnection(lost->rfcHandle);
    r3::ReplaceRfcHandle(*lost, RFC_HANDLE_NULL);
  }
  EXPECT_EQ(SQLLogOffSQLServer(a, 0), 0);
  {
    r3::DriverLockGuard lock;
    EXPECT_EQ(r3::Registry().Count(), 1u);
    EXPECT_EQ(r3::Registry().FindByOwner(a), nullptr);
    EXPECT_NE(r3::Registry().FindByOwner(b), nullptr);
  }
  EXPECT_EQ(SQLLogOffSQLServer(b, 0), 0);
}

// A handle that is no live connection is not touched: one logged off
// already, and one that never was a connection.
TEST_F(LogonTest, LogOffOfNoLiveConnection) {
  r3::SapConnection* connection = LogOnSilently();
  ASSERT_NE(connection, nullptr);
  ASSERT_EQ(SQLLogOffSQLServer(connection, 0), 0);
  EXPECT_EQ(SQLLogOffSQLServer(connection, 0), 0) << "a second log-off";
  std::vector<unsigned char> notAConnection(sizeof(r3::SapConnection), 0x5a);
  EXPECT_EQ(SQLLogOffSQLServer(reinterpret_cast<r3::SapConnection*>(notAConnection.data()), 0), 0);
  EXPECT_EQ(notAConnection, std::vector<unsigned char>(sizeof(r3::SapConnection), 0x5a));
}

// With the heap refusing each allocation in turn, the logon fails with 2 and
// a memory text, leaving the caller's record and password as they were and
// nothing behind, or succeeds with a working connection. With the dialog the
// user changes the password, so the sweep also meets its copy and a refused
// registry entry after a changed password; neither may ask again.
TEST_F(LogonTest, OutOfMemorySweep) {
  for (std::int32_t noDialog : {1, 0}) {
    for (long n = 1;; ++n) {
      win32_testing::Reset();
      RfcTestReset();
      if (noDialog == 0) {
        win32_testing::SetScript({ExpectDialog(IDD_LOGON), Clear(IDC_LOGON_USER),
                                  Type(IDC_LOGON_USER, kPilot.user), Clear(IDC_LOGON_PASSWORD),
                                  Type(IDC_LOGON_PASSWORD, kPilot.password), Press(IDOK)});
      }
      const r3::ServerLogonRecord given = Record();
      r3::ServerLogonRecord record = given;
      r3::SapConnection* connection = nullptr;
      char password[32];
      std::memset(password, '#', sizeof password);
      std::strcpy(password, kDemo.password);
      char errorText[255] = "";
      r3::heap_testing::FailAllocation(n);
      std::int32_t result = SQLLogOnSQLServerVer16(&record, &connection, password, noDialog, errorText);
      bool fired = r3::heap_testing::FaultFired();
      r3::heap_testing::FailAllocation(0);
      std::string where = std::to_string(noDialog) + "/" + std::to_string(n);
      if (result == 0) {
        EXPECT_FALSE(fired) << where;
        ASSERT_NE(connection, nullptr) << where;
        EXPECT_NE(connection->rfcHandle, 0u) << where;
        EXPECT_EQ(FetchInfo(0).handle, connection->rfcHandle) << where;
        EXPECT_EQ(RfcTestOpenLinks(), 1u) << where;
        SQLLogOffSQLServer(connection, 0);
      } else {
        EXPECT_EQ(result, 2) << where << ": " << errorText;
        EXPECT_NE(std::string(errorText).find("memory"), std::string::npos) << where << ": " << errorText;
        EXPECT_EQ(connection, nullptr) << where;
        EXPECT_EQ(std::memcmp(&record, &given, sizeof record), 0) << where << ": the record changed";
        EXPECT_STREQ(password, kDemo.password) << where << ": the password changed";
        EXPECT_TRUE(win32_testing::MessageBoxes().empty()) << where;
        EXPECT_LE(win32_testing::Dialogs().size(), 1u) << where << ": the dialog came again";
      }
      EXPECT_EQ(RfcTestOpenLinks(), 0u) << where;
      EXPECT_EQ(r3::heap_testing::LiveBlocks(), leakCheck_.BlocksAtStart()) << where;
      if (!fired) break;
    }
  }
}

}  // namespace
}  // namespace r3test
