// The logon dialog under the scripted user: field rules, the OK button,
// defaults, OK and Cancel.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "connection/logon_dialog.h"
#include "connection/logon_parameters.h"
#include "resources/resource_ids.h"
#include "win32_testing.h"

namespace r3 {
namespace {

using win32_testing::Step;

// The seven buffers of RunLogonDialog.
struct DialogTexts {
  char destination[4] = "DEV";
  char hostName[81] = "host";
  char systemNumber[3] = "00";
  char client[4] = "100";
  char userId[13] = "USER";
  char password[kRfcPasswordLimit + 1] = "pw";
  char language[2] = "E";
};

int ShowDialog(DialogTexts& texts, int* cancelled) {
  return RunLogonDialog(nullptr, texts.destination, texts.hostName, texts.systemNumber,
                        texts.client, texts.userId, texts.password, texts.language, cancelled);
}

std::string FinalText(int id) {
  const auto& dialogs = win32_testing::Dialogs();
  if (dialogs.empty() || dialogs.back().Find(id) == nullptr) return "<none>";
  return dialogs.back().Find(id)->text;
}

class LogonDialogTest : public ::testing::Test {
 protected:
  void SetUp() override { win32_testing::Reset(); }
  void TearDown() override {
    for (const std::string& error : win32_testing::ScriptErrors()) ADD_FAILURE() << error;
  }
};

struct RuleCase {
  const char* name;
  int control;
  const char* typed;
  const char* shown;  // the edit's text when the dialog ends
  std::size_t beeps;
};

TEST_F(LogonDialogTest, FieldRules) {
  const RuleCase cases[] = {
      {"letter in system number", IDC_LOGON_SYSTEM_NUMBER, "A", "00", 1},
      {"third digit in system number", IDC_LOGON_SYSTEM_NUMBER, "1", "00", 1},
      {"letter in client", IDC_LOGON_CLIENT, "x", "100", 1},
      {"fourth character in client", IDC_LOGON_CLIENT, "4", "100", 1},
      {"fourth character in destination", IDC_LOGON_DESTINATION, "X", "DEV", 1},
      {"second character in language", IDC_LOGON_LANGUAGE, "D", "E", 1},
      {"user ID up to 12", IDC_LOGON_USER, "ABCDEFGHI", "USERABCDEFGH", 1},
      {"password up to 12", IDC_LOGON_PASSWORD, "0123456789ab", "pw0123456789", 2},
      {"host name accepts anything", IDC_LOGON_HOST, ".x:1", "host.x:1", 0},
  };
  for (const RuleCase& c : cases) {
    win32_testing::Reset();
    win32_testing::SetScript({win32_testing::ExpectDialog(IDD_LOGON),
                              win32_testing::Type(c.control, c.typed),
                              win32_testing::Press(IDCANCEL)});
    DialogTexts texts;
    ShowDialog(texts, nullptr);
    EXPECT_EQ(FinalText(c.control), c.shown) << c.name;
    EXPECT_EQ(win32_testing::Beeps().size(), c.beeps) << c.name;
    for (UINT beep : win32_testing::Beeps()) EXPECT_EQ(beep, 0xFFFFFFFFu) << c.name;
  }
}

// A caller's password may be longer than the 12 characters that can be
// typed: it may always be shortened, never grown.
TEST_F(LogonDialogTest, GivenPasswordLongerThanTyped) {
  struct Case {
    const char* typed;
    const char* result;
    std::size_t beeps;
  };
  const Case cases[] = {
      {"\b", "Sixteen-chars-p", 0},
      {"\b\b\b\b", "Sixteen-char", 0},
      {"x", "Sixteen-chars-pw", 1},
      {"\b\bx", "Sixteen-chars-", 1},
  };
  for (const Case& c : cases) {
    win32_testing::Reset();
    win32_testing::SetScript({win32_testing::ExpectDialog(IDD_LOGON),
                              win32_testing::Type(IDC_LOGON_PASSWORD, c.typed),
                              win32_testing::Press(IDOK)});
    DialogTexts texts;
    std::strcpy(texts.password, "Sixteen-chars-pw");
    EXPECT_EQ(ShowDialog(texts, nullptr), 1) << c.typed;
    EXPECT_STREQ(texts.password, c.result) << c.typed;
    EXPECT_EQ(win32_testing::Beeps().size(), c.beeps) << c.typed;
  }
}

// The dialog reads the password edit at every character typed and keeps the
// accepted text; once it has ended, after OK or Cancel, neither copy is left.
TEST_F(LogonDialogTest, TheTypedPasswordIsWipedWhenTheDialogEnds) {
  const std::string typed = "Typed-Secret";
  for (int button : {IDOK, IDCANCEL}) {
    win32_testing::Reset();
    win32_testing::SetScript({win32_testing::ExpectDialog(IDD_LOGON), win32_testing::Clear(IDC_LOGON_PASSWORD),
                              win32_testing::Type(IDC_LOGON_PASSWORD, typed), win32_testing::Press(button)});
    DialogTexts texts;
    ShowDialog(texts, nullptr);
    std::size_t size = 0;
    const unsigned char* state = connection_testing::LogonDialogStateBytes(size);
    EXPECT_EQ(std::search(state, state + size, typed.begin(), typed.end()), state + size)
        << "the dialog's state kept the password after button " << button;
  }
}

TEST_F(LogonDialogTest, OkStaysDisabledWhileAFieldIsEmpty) {
  bool enabledAtStart = true;
  bool enabledAfterClear = true;
  win32_testing::SetScript({
      win32_testing::ExpectDialog(IDD_LOGON),
      win32_testing::Inspect([&](HWND dialog) { enabledAtStart = IsWindowEnabled(GetDlgItem(dialog, IDOK)); }),
      win32_testing::Type(IDC_LOGON_HOST, "h"),
      win32_testing::Clear(IDC_LOGON_CLIENT),
      win32_testing::Type(IDC_LOGON_CLIENT, "z"),  // refused: the field stays empty
      win32_testing::Inspect([&](HWND dialog) { enabledAfterClear = IsWindowEnabled(GetDlgItem(dialog, IDOK)); }),
      win32_testing::Press(IDOK),  // ignored while disabled
      win32_testing::Type(IDC_LOGON_CLIENT, "200"),
      win32_testing::Press(IDOK),
  });
  DialogTexts texts;
  texts.hostName[0] = '\0';
  int cancelled = 7;
  EXPECT_EQ(ShowDialog(texts, &cancelled), 1);
  EXPECT_FALSE(enabledAtStart);
  EXPECT_FALSE(enabledAfterClear);
  EXPECT_EQ(win32_testing::IgnoredPresses(), 1);
  EXPECT_EQ(cancelled, 0);
  EXPECT_STREQ(texts.hostName, "h");
  EXPECT_STREQ(texts.client, "200");
}

TEST_F(LogonDialogTest, DefaultsAndOk) {
  win32_testing::SetScript({win32_testing::ExpectDialog(IDD_LOGON),
                            win32_testing::Type(IDC_LOGON_DESTINATION, "qa1"),
                            win32_testing::Type(IDC_LOGON_HOST, "h"),
                            win32_testing::Type(IDC_LOGON_USER, "u"),
                            win32_testing::Type(IDC_LOGON_PASSWORD, "p"),
                            win32_testing::Press(IDOK)});
  char destination[4] = "", host[81] = "", number[3] = "", client[4] = "", user[13] = "",
       password[kRfcPasswordLimit + 1] = "", language[2] = "";
  EXPECT_EQ(RunLogonDialog(nullptr, destination, host, number, client, user, password, language,
                           nullptr),
            1);
  EXPECT_STREQ(destination, "QA1") << "the destination edit takes capitals";
  EXPECT_STREQ(number, "00");
  EXPECT_STREQ(client, "000");
  EXPECT_STREQ(language, "E");
  EXPECT_STREQ(password, "p");
}

TEST_F(LogonDialogTest, CancelLeavesTheBuffers) {
  win32_testing::SetScript({win32_testing::ExpectDialog(IDD_LOGON),
                            win32_testing::Type(IDC_LOGON_HOST, "more"),
                            win32_testing::Escape()});
  DialogTexts texts;
  int cancelled = 0;
  EXPECT_EQ(ShowDialog(texts, &cancelled), 0);
  EXPECT_EQ(cancelled, 1);
  EXPECT_STREQ(texts.hostName, "host");
}

}  // namespace
}  // namespace r3
