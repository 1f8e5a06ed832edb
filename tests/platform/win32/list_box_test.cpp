// List boxes of the table-selection dialog under the scripted user: they
// keep themselves sorted, take several selected items with Ctrl and Shift,
// notify selection changes and double-clicks, and keep their horizontal
// extent; text measured in their font.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "resources/resource_ids.h"
#include "win32_testing.h"

namespace wt = win32_testing;

namespace {

std::vector<std::string> Items(HWND dialog, int listId) {
  std::vector<std::string> items;
  int n = static_cast<int>(SendDlgItemMessageA(dialog, listId, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    char text[256];
    SendDlgItemMessageA(dialog, listId, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
    items.push_back(text);
  }
  return items;
}

std::vector<int> Selected(HWND dialog, int listId) {
  int buffer[16];
  int n = static_cast<int>(
      SendDlgItemMessageA(dialog, listId, LB_GETSELITEMS, 16, reinterpret_cast<LPARAM>(buffer)));
  return std::vector<int>(buffer, buffer + (n > 0 ? n : 0));
}

int selectionChanges = 0;

// Fills the source list; a double-click in it moves its selected items,
// last first, to the chosen list.
INT_PTR CALLBACK SelectionProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) {
    for (const char* name : {"MARC-Plant Data", "mara-General Data", "KNA1-Customers", "BKPF-Headers"}) {
      SendDlgItemMessageA(dialog, IDC_SELECT_SOURCE, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    }
    return TRUE;
  }
  if (message != WM_COMMAND) return FALSE;
  if (LOWORD(wParam) == IDC_SELECT_SOURCE && HIWORD(wParam) == LBN_SELCHANGE) ++selectionChanges;
  if (LOWORD(wParam) == IDC_SELECT_SOURCE && HIWORD(wParam) == LBN_DBLCLK) {
    for (int i = static_cast<int>(SendDlgItemMessageA(dialog, IDC_SELECT_SOURCE, LB_GETCOUNT, 0, 0)) - 1; i >= 0; --i) {
      if (SendDlgItemMessageA(dialog, IDC_SELECT_SOURCE, LB_GETSEL, i, 0) <= 0) continue;
      char text[256];
      SendDlgItemMessageA(dialog, IDC_SELECT_SOURCE, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
      SendDlgItemMessageA(dialog, IDC_SELECT_CHOSEN, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
      SendDlgItemMessageA(dialog, IDC_SELECT_SOURCE, LB_DELETESTRING, i, 0);
    }
  }
  if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) EndDialog(dialog, LOWORD(wParam));
  return TRUE;
}

class ListBoxes : public ::testing::Test {
 protected:
  void SetUp() override {
    wt::Reset();
    selectionChanges = 0;
  }
  INT_PTR Run(std::vector<wt::Step> steps) {
    wt::SetScript(std::move(steps));
    return DialogBoxParamA(nullptr, MAKEINTRESOURCEA(IDD_TABLE_SELECTION), nullptr, SelectionProc, 0);
  }
};

TEST_F(ListBoxes, SortedListSelectsWithCtrlAndShift) {
  struct Case {
    const char* name;
    std::vector<wt::Step> clicks;
    std::vector<int> selected;
  };
  std::vector<Case> cases;
  cases.push_back({"click", {wt::Click(IDC_SELECT_SOURCE, 2)}, {2}});
  cases.push_back({"click replaces", {wt::Click(IDC_SELECT_SOURCE, 2), wt::Click(IDC_SELECT_SOURCE, 0)}, {0}});
  cases.push_back({"ctrl adds", {wt::Click(IDC_SELECT_SOURCE, 0), wt::CtrlClick(IDC_SELECT_SOURCE, 3)}, {0, 3}});
  cases.push_back({"ctrl toggles off", {wt::Click(IDC_SELECT_SOURCE, 1), wt::CtrlClick(IDC_SELECT_SOURCE, 1)}, {}});
  cases.push_back({"shift range", {wt::Click(IDC_SELECT_SOURCE, 3), wt::ShiftClick(IDC_SELECT_SOURCE, 1)}, {1, 2, 3}});
  cases.push_back({"by text", {wt::Click(IDC_SELECT_SOURCE, std::string("KNA1-Customers"))}, {1}});
  for (Case& c : cases) {
    SetUp();
    std::vector<std::string> items;
    std::vector<int> selected;
    std::size_t clicks = c.clicks.size();
    c.clicks.push_back(wt::Inspect([&](HWND d) {
      items = Items(d, IDC_SELECT_SOURCE);
      selected = Selected(d, IDC_SELECT_SOURCE);
    }));
    c.clicks.push_back(wt::Escape());
    EXPECT_EQ(Run(std::move(c.clicks)), IDCANCEL) << c.name;
    EXPECT_EQ(items, (std::vector<std::string>{"BKPF-Headers", "KNA1-Customers", "mara-General Data",
                                               "MARC-Plant Data"}))
        << c.name;
    EXPECT_EQ(selected, c.selected) << c.name;
    EXPECT_EQ(selectionChanges, static_cast<int>(clicks)) << c.name;
    EXPECT_TRUE(wt::ScriptErrors().empty()) << c.name;
  }
}

TEST_F(ListBoxes, DoubleClickNotifiesAfterSelecting) {
  EXPECT_EQ(Run({wt::Click(IDC_SELECT_SOURCE, 0), wt::CtrlClick(IDC_SELECT_SOURCE, 2),
                 wt::DoubleClick(IDC_SELECT_SOURCE, std::string("MARC-Plant Data")), wt::Enter()}),
            IDOK);
  const wt::DialogRecord& record = wt::Dialogs().back();
  EXPECT_EQ(record.Find(IDC_SELECT_SOURCE)->items,
            (std::vector<std::string>{"BKPF-Headers", "KNA1-Customers", "mara-General Data"}));
  EXPECT_EQ(record.Find(IDC_SELECT_CHOSEN)->items, (std::vector<std::string>{"MARC-Plant Data"}));
}

TEST_F(ListBoxes, MessagesAnswerAsTheRealOnesDo) {
  std::vector<LRESULT> answers;
  Run({wt::Inspect([&](HWND d) {
         HWND list = GetDlgItem(d, IDC_SELECT_CHOSEN);
         answers.push_back(SendMessageA(list, LB_GETSELCOUNT, 0, 0));          // 0: nothing selected
         answers.push_back(SendMessageA(list, LB_GETTEXTLEN, 0, 0));           // LB_ERR: empty
         answers.push_back(SendMessageA(list, LB_SETCURSEL, 0, 0));            // LB_ERR: multi-select
         answers.push_back(SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("b")));  // 0
         answers.push_back(SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("A")));  // 0
         answers.push_back(SendMessageA(list, LB_SETSEL, TRUE, -1));           // all
         answers.push_back(SendMessageA(list, LB_GETSELCOUNT, 0, 0));          // 2
         answers.push_back(SendMessageA(list, LB_DELETESTRING, 0, 0));         // 1 left
         answers.push_back(SendMessageA(list, LB_DELETESTRING, 5, 0));         // LB_ERR
         answers.push_back(SendMessageA(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                        reinterpret_cast<LPARAM>("B")));       // 0
       }),
       wt::Escape()});
  EXPECT_EQ(answers, (std::vector<LRESULT>{0, LB_ERR, LB_ERR, 0, 0, LB_OKAY, 2, 1, LB_ERR, 0}));
}

TEST_F(ListBoxes, DisabledListTakesNoClicks) {
  Run({wt::Inspect([](HWND d) { EnableWindow(GetDlgItem(d, IDC_SELECT_SOURCE), FALSE); }),
       wt::Click(IDC_SELECT_SOURCE, 1), wt::CloseBox()});
  EXPECT_EQ(wt::IgnoredPresses(), 1);
  EXPECT_EQ(selectionChanges, 0);
  EXPECT_TRUE(wt::Dialogs().back().Find(IDC_SELECT_SOURCE)->selected.empty());
  EXPECT_EQ(wt::Dialogs().back().result, IDCANCEL);
}

// Text is measured in the font selected into the device context: a new
// one has the system font, the lists have their dialog's 8-point font; the
// extent a list was given is read back and kept in the dialog's record.
TEST_F(ListBoxes, TextIsMeasuredInTheSelectedFontAndTheExtentIsKept) {
  struct Measure {
    const char* font;
    LONG cx, cy;
  };
  std::vector<Measure> measures;
  HFONT listFont = nullptr;
  LRESULT extent = 0;
  Run({wt::Inspect([&](HWND d) {
         HWND list = GetDlgItem(d, IDC_SELECT_SOURCE);
         listFont = reinterpret_cast<HFONT>(SendMessageA(list, WM_GETFONT, 0, 0));
         EXPECT_EQ(listFont, reinterpret_cast<HFONT>(SendMessageA(d, WM_GETFONT, 0, 0)));
         HDC dc = GetDC(list);
         SIZE size{};
         EXPECT_TRUE(GetTextExtentPoint32A(dc, "MARA-x", 6, &size));
         measures.push_back({"system", size.cx, size.cy});
         HGDIOBJ system = SelectObject(dc, listFont);
         EXPECT_NE(system, nullptr);
         EXPECT_TRUE(GetTextExtentPoint32A(dc, "MARA-x", 6, &size));
         measures.push_back({"dialog", size.cx, size.cy});
         EXPECT_EQ(SelectObject(dc, system), listFont);
         EXPECT_EQ(SelectObject(dc, reinterpret_cast<HGDIOBJ>(list)), nullptr) << "not a font";
         EXPECT_EQ(ReleaseDC(list, dc), 1);
         EXPECT_EQ(ReleaseDC(list, dc), 0) << "released twice";
         SendMessageA(list, LB_SETHORIZONTALEXTENT, 321, 0);
         extent = SendMessageA(list, LB_GETHORIZONTALEXTENT, 0, 0);
       }),
       wt::Enter()});
  ASSERT_EQ(measures.size(), 2u);
  EXPECT_EQ(measures[0].cx, 6 * 8);
  EXPECT_EQ(measures[0].cy, 16);
  EXPECT_EQ(measures[1].cx, 6 * 5);
  EXPECT_EQ(measures[1].cy, 11);
  EXPECT_EQ(extent, 321);
  EXPECT_EQ(wt::Dialogs().back().Find(IDC_SELECT_SOURCE)->horizontalExtent, 321);
  EXPECT_EQ(wt::Dialogs().back().Find(IDC_SELECT_CHOSEN)->horizontalExtent, 0);
  EXPECT_EQ(wt::OpenDeviceContextCount(), 0);
  // The dialog's font went with the dialog.
  HDC screen = GetDC(nullptr);
  EXPECT_EQ(SelectObject(screen, listFont), nullptr);
  ReleaseDC(nullptr, screen);
}

}  // namespace
