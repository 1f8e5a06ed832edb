// The scripted user at a dialog of the test's own: typing notifies per
// character, refused text is put back, disabled buttons cannot be pressed,
// Escape cancels, and a script that does not fit the dialog is reported.
#include <gtest/gtest.h>
#include <windows.h>

#include <cctype>
#include <string>
#include <vector>

#include "resources/resource_ids.h"
#include "win32_testing.h"

namespace wt = win32_testing;

namespace {

// A small logon-like procedure: System No. takes digits only (a refused
// text beeps and the last accepted one is put back), OK is enabled while
// User ID holds text.
struct Probe {
  std::vector<std::string> updates;  // "<id>:<text>" per EN_UPDATE
  int changes = 0;                   // EN_CHANGE notifications
  std::string acceptedNumber;
};
Probe probe;

INT_PTR CALLBACK ProbeProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      SetDlgItemTextA(dialog, IDC_LOGON_CLIENT, "000");
      EnableWindow(GetDlgItem(dialog, IDOK), FALSE);
      return TRUE;
    case WM_COMMAND: {
      int id = LOWORD(wParam);
      if (HIWORD(wParam) == EN_UPDATE) {
        char text[64];
        GetWindowTextA(reinterpret_cast<HWND>(lParam), text, sizeof text);
        probe.updates.push_back(std::to_string(id) + ":" + text);
        if (id == IDC_LOGON_SYSTEM_NUMBER) {
          bool digits = true;
          for (const char* p = text; *p; ++p) digits = digits && std::isdigit(static_cast<unsigned char>(*p));
          if (digits) {
            probe.acceptedNumber = text;
          } else {
            MessageBeep(0xFFFFFFFF);
            SetWindowTextA(reinterpret_cast<HWND>(lParam), probe.acceptedNumber.c_str());
          }
        }
      }
      if (HIWORD(wParam) == EN_CHANGE) ++probe.changes;
      EnableWindow(GetDlgItem(dialog, IDOK), GetWindowTextLengthA(GetDlgItem(dialog, IDC_LOGON_USER)) > 0);
      if (id == IDOK || id == IDCANCEL) EndDialog(dialog, id);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

class ScriptedUser : public ::testing::Test {
 protected:
  void SetUp() override {
    wt::Reset();
    probe = Probe{};
  }

  INT_PTR Run(std::vector<wt::Step> steps) {
    wt::SetScript(std::move(steps));
    return DialogBoxParamA(wt::ModuleHandle(), MAKEINTRESOURCEA(IDD_LOGON), GetActiveWindow(), ProbeProc, 0);
  }

  std::string FinalText(int id) const { return wt::Dialogs().back().Find(id)->text; }
};

TEST_F(ScriptedUser, TypingSendsOneUpdateAndChangePerCharacter) {
  EXPECT_EQ(Run({wt::Type(IDC_LOGON_USER, "ab"), wt::Type(IDC_LOGON_USER, "\b"), wt::Press(IDOK)}), IDOK);
  // The text set during initialisation notifies as typing does.
  EXPECT_EQ(probe.updates, (std::vector<std::string>{"1004:000", "1005:a", "1005:ab", "1005:a"}));
  EXPECT_EQ(probe.changes, 4);
  EXPECT_EQ(FinalText(IDC_LOGON_USER), "a");
  EXPECT_TRUE(wt::ScriptErrors().empty());
}

TEST_F(ScriptedUser, RefusedTextIsPutBackWithABeep) {
  Run({wt::Type(IDC_LOGON_SYSTEM_NUMBER, "1x2"), wt::Escape()});
  EXPECT_EQ(FinalText(IDC_LOGON_SYSTEM_NUMBER), "12");
  EXPECT_EQ(wt::Beeps(), (std::vector<UINT>{0xFFFFFFFF}));
  // The put-back text notifies again and is accepted.
  EXPECT_EQ(probe.updates, (std::vector<std::string>{"1004:000", "1003:1", "1003:1x", "1003:1", "1003:12"}));
}

TEST_F(ScriptedUser, UppercaseEditTurnsTypedLettersIntoCapitals) {
  Run({wt::Type(IDC_LOGON_DESTINATION, "dEv"), wt::Escape()});
  EXPECT_EQ(FinalText(IDC_LOGON_DESTINATION), "DEV");
}

TEST_F(ScriptedUser, DisabledButtonCannotBePressed) {
  bool okEnabledBeforeTyping = true;
  INT_PTR result = Run({wt::Press(IDOK),
                        wt::Inspect([&](HWND d) { okEnabledBeforeTyping = IsWindowEnabled(GetDlgItem(d, IDOK)); }),
                        wt::Type(IDC_LOGON_USER, "u"), wt::Press(IDOK)});
  EXPECT_EQ(result, IDOK);
  EXPECT_FALSE(okEnabledBeforeTyping);
  EXPECT_EQ(wt::IgnoredPresses(), 1);
  EXPECT_EQ(wt::StepsLeft(), 0u);
}

TEST_F(ScriptedUser, EscapeAndTheCloseBoxCancel) {
  EXPECT_EQ(Run({wt::Escape()}), IDCANCEL);
  EXPECT_EQ(Run({wt::CloseBox()}), IDCANCEL);
  EXPECT_EQ(wt::Dialogs().size(), 2u);
  EXPECT_EQ(wt::Dialogs()[0].result, IDCANCEL);
}

TEST_F(ScriptedUser, MessageBoxesAreRecordedAndAnsweredFromTheScript) {
  wt::SetScript({wt::AnswerMessageBox(IDNO)});
  EXPECT_EQ(MessageBoxA(nullptr, "first", "Title", MB_YESNO), IDNO);
  EXPECT_EQ(MessageBoxA(nullptr, "second", "Logon error", MB_OK | MB_ICONEXCLAMATION), IDOK);
  ASSERT_EQ(wt::MessageBoxes().size(), 2u);
  EXPECT_EQ(wt::MessageBoxes()[1].text, "second");
  EXPECT_EQ(wt::MessageBoxes()[1].caption, "Logon error");
  EXPECT_EQ(wt::MessageBoxes()[1].type, static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION));
}

TEST_F(ScriptedUser, ScriptThatDoesNotFitTheDialogEndsItWithMinusOne) {
  struct Case {
    const char* name;
    std::vector<wt::Step> steps;
  };
  std::vector<Case> cases;
  cases.push_back({"runs dry", {wt::Type(IDC_LOGON_USER, "x")}});
  cases.push_back({"other dialog expected", {wt::ExpectDialog(IDD_TABLE_TYPES), wt::Escape()}});
  cases.push_back({"missing control", {wt::Type(4711, "x"), wt::Escape()}});
  cases.push_back({"list step on an edit", {wt::Click(IDC_LOGON_USER, 0), wt::Escape()}});
  for (Case& c : cases) {
    wt::Reset();
    EXPECT_EQ(Run(std::move(c.steps)), -1) << c.name;
    EXPECT_EQ(wt::ScriptErrors().size(), 1u) << c.name;
  }
}

TEST_F(ScriptedUser, DialogWindowsAreGoneAfterTheDialog) {
  HWND seen = nullptr;
  HWND active = nullptr;
  Run({wt::Inspect([&](HWND d) { seen = GetDlgItem(d, IDC_LOGON_USER); active = GetActiveWindow(); }),
       wt::Escape()});
  EXPECT_NE(seen, nullptr);
  EXPECT_NE(active, nullptr);
  EXPECT_FALSE(IsWindow(seen));
  EXPECT_EQ(GetActiveWindow(), nullptr);
  EXPECT_EQ(SetWindowTextA(seen, "late"), FALSE);
  EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCEA(4711), nullptr, ProbeProc, 0), -1);
}

TEST(Cursor, SetCursorAnswersThePreviousOneAndTestsSeeTheCurrent) {
  wt::Reset();
  HCURSOR wait = LoadCursorA(nullptr, IDC_WAIT);
  EXPECT_EQ(wait, wt::WaitCursor());
  EXPECT_EQ(wt::CurrentCursor(), wt::ArrowCursor());
  HCURSOR previous = SetCursor(wait);
  EXPECT_EQ(previous, wt::ArrowCursor());
  EXPECT_EQ(wt::CurrentCursor(), wait);
  SetCursor(previous);
  EXPECT_EQ(wt::CursorChanges(), (std::vector<HCURSOR>{wait, wt::ArrowCursor()}));
}

TEST(CriticalSection, MayBeEnteredAgainByItsOwner) {
  CRITICAL_SECTION section;
  InitializeCriticalSection(&section);
  EnterCriticalSection(&section);
  EnterCriticalSection(&section);
  LeaveCriticalSection(&section);
  LeaveCriticalSection(&section);
  DeleteCriticalSection(&section);
}

}  // namespace
