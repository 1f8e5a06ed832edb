// The driver's resources as the stand-in serves them: the string table,
// the dialog templates and the bitmaps, all read from the resource script.
#include <gtest/gtest.h>
#include <windows.h>

#include <array>
#include <cstring>
#include <string>

#include "resources/resource_ids.h"
#include "win32_resources.h"
#include "win32_testing.h"

namespace {

TEST(StringTable, EveryEntryLoadsWithItsText) {
  struct Case {
    UINT id;
    const char* text;
  };
  const Case cases[] = {
      {10, "7"},
      {100, "=    Equal Join"},
      {101, "*=    Left Outer Join"},
      {102, ">    Greater Than"},
      {103, "<    Less Than"},
      {104, ">=    Greater or Equal"},
      {105, "<=    Less or Equal"},
      {106, "<>    Not Equal"},
      {200, "3"},
      {201, "4"},
      {202, "7"},
      {203, "8"},
      {204, "9"},
      {205, "10"},
      {206, "11"},
  };
  for (const Case& c : cases) {
    char buffer[256];
    std::memset(buffer, 'x', sizeof buffer);
    int n = LoadStringA(win32_testing::ModuleHandle(), c.id, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, c.text) << "string " << c.id;
    EXPECT_EQ(n, static_cast<int>(std::strlen(c.text))) << "string " << c.id;
  }
  EXPECT_EQ(win32_resources::Tables().stringCount, std::size(cases));
}

TEST(StringTable, CutsToTheBufferAndAnswersZeroForAMissingId) {
  char buffer[8] = "zzzzzzz";
  EXPECT_EQ(LoadStringA(nullptr, IDS_JOIN_OPTION_TEXT, buffer, 4), 3);
  EXPECT_STREQ(buffer, "=  ");
  EXPECT_EQ(buffer[5], 'z');
  EXPECT_EQ(LoadStringA(nullptr, 11, buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "");
}

TEST(DialogTemplates, LogonDialogHasTheControlsOfItsScript) {
  const win32_resources::DialogTemplate* d = win32_resources::FindDialog(MAKEINTRESOURCEA(IDD_LOGON));
  ASSERT_NE(d, nullptr);
  EXPECT_STREQ(d->caption, "SAP R/3 System Logon ");
  EXPECT_STREQ(d->fontName, "MS Sans Serif");
  EXPECT_EQ(d->fontSize, 8);
  EXPECT_EQ(d->cx, 205);
  EXPECT_EQ(d->cy, 194);
  EXPECT_EQ(d->style & (DS_MODALFRAME | WS_SYSMENU | WS_POPUP), DS_MODALFRAME | WS_SYSMENU | WS_POPUP);
  ASSERT_EQ(d->controlCount, 18u);

  struct Case {
    std::size_t index;
    int id;
    const char* windowClass;
    const char* text;
    int x, y, cx, cy;
    DWORD styleBits;
  };
  const Case cases[] = {
      {0, IDC_STATIC, "BUTTON", "Server", 5, 3, 192, 68, BS_GROUPBOX},
      {1, IDC_STATIC, "STATIC", "Destination :", 13, 18, 46, 7, SS_RIGHT},
      {2, IDC_LOGON_DESTINATION, "EDIT", "", 63, 15, 23, 13, ES_UPPERCASE | ES_AUTOHSCROLL},
      {6, IDC_LOGON_SYSTEM_NUMBER, "EDIT", "", 63, 52, 15, 12, ES_AUTOHSCROLL},
      {13, IDC_LOGON_PASSWORD, "EDIT", "", 63, 122, 67, 13, ES_PASSWORD | ES_AUTOHSCROLL},
      {14, IDC_STATIC, "STATIC", "Language :", 15, 142, 44, 10, SS_RIGHT},
      {16, IDOK, "BUTTON", "OK", 139, 160, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
      {17, IDCANCEL, "BUTTON", "Cancel", 139, 177, 50, 14, WS_TABSTOP},
  };
  for (const Case& c : cases) {
    const win32_resources::ControlTemplate& t = d->controls[c.index];
    SCOPED_TRACE("control " + std::to_string(c.index));
    EXPECT_EQ(t.id, c.id);
    EXPECT_STREQ(t.windowClass, c.windowClass);
    EXPECT_STREQ(t.text, c.text);
    EXPECT_EQ((std::array{t.x, t.y, t.cx, t.cy}), (std::array{c.x, c.y, c.cx, c.cy}));
    EXPECT_EQ(t.style & (WS_CHILD | WS_VISIBLE | c.styleBits), WS_CHILD | WS_VISIBLE | c.styleBits);
  }
  EXPECT_EQ(d->controls[16].style & BS_TYPEMASK, static_cast<DWORD>(BS_DEFPUSHBUTTON));
  EXPECT_EQ(d->controls[17].style & BS_TYPEMASK, static_cast<DWORD>(BS_PUSHBUTTON));
}

TEST(DialogTemplates, TableDialogsHaveSortedMultiSelectListsAndAutomaticCheckBoxes) {
  const auto* selection = win32_resources::FindDialog(MAKEINTRESOURCEA(IDD_TABLE_SELECTION));
  const auto* types = win32_resources::FindDialog(MAKEINTRESOURCEA(IDD_TABLE_TYPES));
  ASSERT_NE(selection, nullptr);
  ASSERT_NE(types, nullptr);
  EXPECT_STREQ(selection->caption, "Table Selection");
  EXPECT_STREQ(types->caption, "Allow Reporting On");
  int lists = 0;
  for (std::size_t i = 0; i < selection->controlCount; ++i) {
    const auto& c = selection->controls[i];
    if (std::strcmp(c.windowClass, "LISTBOX") != 0) continue;
    ++lists;
    DWORD wanted = LBS_SORT | LBS_NOTIFY | LBS_EXTENDEDSEL | WS_VSCROLL;
    EXPECT_EQ(c.style & wanted, wanted) << "list " << c.id;
    EXPECT_EQ((c.style & WS_HSCROLL) != 0, c.id == IDC_SELECT_SOURCE) << "list " << c.id;
  }
  EXPECT_EQ(lists, 2);
  int checkBoxes = 0;
  for (std::size_t i = 0; i < types->controlCount; ++i) {
    const auto& c = types->controls[i];
    if (c.id >= IDC_TYPES_TRANSPARENT && c.id <= IDC_TYPES_DATA_CLUSTERS && c.id != IDC_TYPES_FILTER) {
      ++checkBoxes;
      EXPECT_EQ(c.style & BS_TYPEMASK, static_cast<DWORD>(BS_AUTOCHECKBOX)) << c.text;
    }
  }
  EXPECT_EQ(checkBoxes, 5);
}

TEST(Bitmaps, TheThreeButtonBitmapsHaveTheirSizeAndDepth) {
  for (const char* name : {"SAPBMPU", "SAPBMPS", "sapbmpx"}) {
    HBITMAP bitmap = LoadBitmapA(win32_testing::ModuleHandle(), name);
    ASSERT_NE(bitmap, nullptr) << name;
    BITMAP info{};
    EXPECT_EQ(GetObjectA(bitmap, sizeof info, &info), static_cast<int>(sizeof info));
    EXPECT_EQ(info.bmWidth, 142) << name;
    EXPECT_EQ(info.bmHeight, 43) << name;
    EXPECT_EQ(info.bmBitsPixel, 4) << name;
    EXPECT_TRUE(DeleteObject(bitmap));
    EXPECT_EQ(GetObjectA(bitmap, sizeof info, &info), 0) << "deleted " << name;
  }
  EXPECT_EQ(win32_testing::LiveBitmapCount(), 0);
  EXPECT_EQ(LoadBitmapA(nullptr, "SAPBMP"), nullptr);
}

}  // namespace
