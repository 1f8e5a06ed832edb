// The driver's dialogs with the real user32 under Wine, on a virtual
// display: a helper thread plays the user (it finds the dialog, types into
// its edits with WM_CHAR as a keyboard would, clicks its buttons) while the
// main thread waits in the export that shows the dialog, and then checks
// what the driver received. The driver's beeps are counted by redirecting
// its import of MessageBeep. With R3_SCREENSHOTS set, each dialog and the
// three database bitmaps are saved there as BMP files. The table-list
// dialogs (101, 102) are worked the same way on a connection that shows
// them.
//
// The script passes the system file in R3_DEMO_SYSTEM and the server in
// R3SIM_SERVER, as for logon_check.
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "check_count.h"
#include "check_main.h"
#include "demo_logons.h"
#include "driver_calls.h"
#include "import_patch.h"
#include "logon_records.h"
#include "table_list_records.h"
#include "screenshot.h"

namespace {

using check_count::Check;
using driver_calls::Call;
using driver_calls::Slot;
using r3::ExtendableLogonOptions;
using r3::ServerLogonRecord;

// Control ids of dialog 888.
constexpr int kDestination = 1001, kHost = 1002, kSystemNumber = 1003, kClient = 1004,
              kUser = 1005, kPassword = 1006, kLanguage = 1007;
constexpr const char* kLogonTitle = "SAP R/3 System Logon ";

const char* screenshots = nullptr;

// ---- The driver's beeps --------------------------------------------------

using BeepFunction = BOOL(WINAPI*)(UINT);
BeepFunction realBeep = nullptr;
std::atomic<int> beeps{0};

BOOL WINAPI CountingBeep(UINT type) {
  if (type == 0xFFFFFFFF) ++beeps;
  return realBeep(type);
}

// ---- Playing the user ----------------------------------------------------

// The visible top-level dialog with this title, waited for up to 20 s.
HWND WaitForDialog(const char* title) {
  for (int i = 0; i < 400; ++i) {
    HWND window = FindWindowA("#32770", title);
    if (window != nullptr && IsWindowVisible(window)) {
      Sleep(300);  // let it paint before it is looked at
      return window;
    }
    Sleep(50);
  }
  Check(false, "no dialog \"%s\" appeared", title);
  return nullptr;
}

std::string Text(HWND dialog, int id) {
  char text[512] = "";
  GetDlgItemTextA(dialog, id, text, sizeof text);
  return text;
}

// Types text into the edit as a keyboard does, one character at a time.
void Type(HWND dialog, int id, const char* text) {
  HWND edit = GetDlgItem(dialog, id);
  for (const char* c = text; *c != '\0'; ++c)
    SendMessageA(edit, WM_CHAR, static_cast<unsigned char>(*c), 1);
}

// Selects the whole text of the edit and deletes it with backspace.
void Clear(HWND dialog, int id) {
  HWND edit = GetDlgItem(dialog, id);
  SendMessageA(edit, EM_SETSEL, 0, -1);
  SendMessageA(edit, WM_CHAR, VK_BACK, 1);
}

bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }

// A click on an enabled button reaches its dialog as the button's command;
// one on a disabled button does nothing.
void Click(HWND dialog, int id) {
  if (!Enabled(dialog, id)) return;
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

void Shoot(HWND window, const char* name) {
  if (screenshots == nullptr || window == nullptr) return;
  std::string path = std::string(screenshots) + "\\" + name + ".bmp";
  Check(SaveWindowScreenshot(window, path.c_str()), "screenshot %s", path.c_str());
}

BOOL CALLBACK FindStaticText(HWND child, LPARAM into) {
  char kind[32] = "", text[512] = "";
  GetClassNameA(child, kind, sizeof kind);
  GetWindowTextA(child, text, sizeof text);
  if (_stricmp(kind, "Static") != 0 || text[0] == '\0') return TRUE;
  *reinterpret_cast<std::string*>(into) = text;
  return FALSE;
}

// The text of a message box: its static control that is not an icon.
std::string MessageText(HWND box) {
  std::string found;
  EnumChildWindows(box, FindStaticText, reinterpret_cast<LPARAM>(&found));
  return found;
}

struct UserRun {
  const std::function<void()>* user;
  std::atomic<bool> callDone{false};
};

// Plays the user, then closes whatever dialog the call still shows, so that
// a check that went wrong ends the call instead of leaving it waiting.
DWORD WINAPI RunUser(void* argument) {
  auto* run = static_cast<UserRun*>(argument);
  (*run->user)();
  while (!run->callDone) {
    HWND left = FindWindowA("#32770", nullptr);
    DWORD process = 0;
    if (left != nullptr) GetWindowThreadProcessId(left, &process);
    if (left != nullptr && IsWindowVisible(left) && process == GetCurrentProcessId()) {
      char title[128] = "";
      GetWindowTextA(left, title, sizeof title);
      Check(false, "the dialog \"%s\" was left open; closed with IDCANCEL", title);
      SendMessageA(left, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    }
    Sleep(100);
  }
  return 0;
}

// Runs user on a helper thread while the main thread runs call, which
// shows the dialogs that user answers.
void WithUser(const std::function<void()>& user, const std::function<void()>& call) {
  UserRun run;
  run.user = &user;
  HANDLE thread = CreateThread(nullptr, 0, RunUser, &run, 0, nullptr);
  call();
  run.callDone = true;
  Check(WaitForSingleObject(thread, 30000) == WAIT_OBJECT_0, "the user's thread ended");
  CloseHandle(thread);
}

// ---- The logon dialog ----------------------------------------------------

struct Logon {
  std::int32_t result = -1;
  void* connection = nullptr;
  ServerLogonRecord record{};
  char errorText[255] = "";
};

// A logon with the dialog (prompt mode 1), the caller's password given.
void LogOnWithDialog(const char* system, const char* password, Logon& logon) {
  std::snprintf(logon.record.serverName, sizeof logon.record.serverName, "%s", system);
  std::strcpy(logon.record.options, r3test::kDemoOptions);
  std::strcpy(logon.record.userId, r3test::kDemo.user);
  char secret[32];
  std::snprintf(secret, sizeof secret, "%s", password);
  ExtendableLogonOptions options{8, 0, 0, 1};
  logon.result = Call("SQLLogOnSQLServerWithExtendableOptions",
                      {Slot(&logon.record), Slot(&logon.connection), Slot(secret), 0, Slot(&options),
                       Slot(logon.errorText)});
}

// The user checks the values, breaks the field rules, empties a field and
// fills it again, types the right password over the caller's wrong one and
// presses OK: the logon stands with what was typed.
void CheckTypedLogon(const char* system) {
  Logon logon;
  WithUser(
      [system] {
        HWND dialog = WaitForDialog(kLogonTitle);
        if (dialog == nullptr) return;
        const struct {
          int id;
          const char* text;
        } shown[] = {{kDestination, "DEV"}, {kHost, system},      {kSystemNumber, "00"},
                     {kClient, "100"},      {kUser, "DEMO"},      {kPassword, "wrong"},
                     {kLanguage, "E"}};
        for (const auto& field : shown)
          Check(Text(dialog, field.id) == field.text, "dialog 888: edit %d shows \"%s\", not \"%s\"",
                field.id, field.text, Text(dialog, field.id).c_str());
        Check(Enabled(dialog, IDOK), "dialog 888: OK enabled while every field is filled");

        // Refused characters: a letter in a digits-only field, a fourth
        // digit of the client; each beeps and leaves the field as it was.
        const struct {
          int id;
          const char* typed;
          const char* after;
        } refused[] = {{kSystemNumber, "x", "00"}, {kClient, "7", "100"}, {kLanguage, "D", "E"}};
        for (const auto& r : refused) {
          int before = beeps;
          Type(dialog, r.id, r.typed);
          Check(beeps == before + 1, "dialog 888: typing \"%s\" into %d beeps once (%d beeps)",
                r.typed, r.id, beeps - before);
          Check(Text(dialog, r.id) == r.after, "dialog 888: %d keeps \"%s\", shows \"%s\"", r.id,
                r.after, Text(dialog, r.id).c_str());
        }

        int before = beeps;
        Clear(dialog, kClient);
        Check(Text(dialog, kClient).empty(), "dialog 888: the client can be emptied");
        Check(!Enabled(dialog, IDOK), "dialog 888: OK disabled while the client is empty");
        Type(dialog, kClient, "1a00");
        Check(Text(dialog, kClient) == "100" && beeps == before + 1,
              "dialog 888: \"1a00\" typed gives \"100\" with one beep (\"%s\", %d)",
              Text(dialog, kClient).c_str(), beeps - before);
        Check(Enabled(dialog, IDOK), "dialog 888: OK enabled again");

        Clear(dialog, kDestination);
        Type(dialog, kDestination, "dev");
        Check(Text(dialog, kDestination) == "DEV", "dialog 888: typed letters become upper case");
        Clear(dialog, kPassword);
        Type(dialog, kPassword, r3test::kDemo.password);
        Shoot(dialog, "logon-dialog");
        Click(dialog, IDOK);
      },
      [&] { LogOnWithDialog(system, "wrong", logon); });
  Check(logon.result == 0, "dialog 888: the typed password logs on, result %ld (%s)",
        static_cast<long>(logon.result), logon.errorText);
  if (logon.connection != nullptr) Call("SQLLogOffSQLServer", {Slot(logon.connection), 0});
}

// OK does nothing while every field is empty; Cancel ends the logon with 6.
void CheckCancelledLogon(const char* system) {
  Logon logon;
  WithUser(
      [] {
        HWND dialog = WaitForDialog(kLogonTitle);
        if (dialog == nullptr) return;
        for (int id = kDestination; id <= kLanguage; ++id) Clear(dialog, id);
        Check(!Enabled(dialog, IDOK), "dialog 888: OK disabled with every field empty");
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
        Check(IsWindow(dialog) && IsWindowVisible(dialog),
              "dialog 888: OK with every field empty leaves it open");
        Click(dialog, IDCANCEL);
      },
      [&] { LogOnWithDialog(system, r3test::kDemo.password, logon); });
  Check(logon.result == 6, "dialog 888: Cancel gives result 6, got %ld",
        static_cast<long>(logon.result));
  Check(logon.connection == nullptr, "dialog 888: no connection after Cancel");
}

// A wrong password: the message box "Logon error" with the RFC text, then
// the dialog again with the values of the failed attempt; Cancel there.
void CheckFailedLogon(const char* system) {
  Logon logon;
  WithUser(
      [system] {
        HWND dialog = WaitForDialog(kLogonTitle);
        if (dialog == nullptr) return;
        Clear(dialog, kClient);
        Type(dialog, kClient, "100");
        Click(dialog, IDOK);
        HWND box = WaitForDialog("Logon error");
        if (box == nullptr) return;
        std::string text = MessageText(box);
        Check(text.rfind("R/3 error:", 0) == 0 && text.find("Unable to logon to SAP server") !=
                                                      std::string::npos,
              "logon error box: \"%s\"", text.c_str());
        Shoot(box, "logon-error");
        Click(box, IDOK);
        dialog = WaitForDialog(kLogonTitle);
        if (dialog == nullptr) return;
        Check(Text(dialog, kPassword) == "wrong" && Text(dialog, kHost) == system,
              "dialog 888 again: the values of the failed attempt");
        Click(dialog, IDCANCEL);
      },
      [&] { LogOnWithDialog(system, "wrong", logon); });
  Check(logon.result == 6, "failed logon, then Cancel: result 6, got %ld",
        static_cast<long>(logon.result));
}

// ---- The table-list dialogs ----------------------------------------------

// Control ids of dialogs 101 and 102.
constexpr int kTransparent = 1000, kViews = 1001, kPool = 1002, kFilter = 1003, kCluster = 1004,
              kDataClusters = 1005, kSource = 1006, kChosen = 1007, kMoveRight = 1008,
              kMoveLeft = 1009;
constexpr const char* kTypesTitle = "Allow Reporting On";
constexpr const char* kSelectionTitle = "Table Selection";
constexpr int kMaxEntries = 400;

bool Ticked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

// A click on a check box toggles it (its own doing: the boxes are
// automatic).
void Toggle(HWND dialog, int id) { SendMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }

// Sets the boxes to the wanted states by clicking those that differ.
void Tick(HWND dialog, const int (&ids)[5], const bool (&wanted)[5]) {
  for (int i = 0; i < 5; ++i) {
    if (Ticked(dialog, ids[i]) != wanted[i]) Toggle(dialog, ids[i]);
  }
}

std::vector<std::string> Items(HWND dialog, int id) {
  std::vector<std::string> items;
  LRESULT count = SendDlgItemMessageA(dialog, id, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    char text[300] = "";
    if (SendDlgItemMessageA(dialog, id, LB_GETTEXTLEN, i, 0) < static_cast<LRESULT>(sizeof text))
      SendDlgItemMessageA(dialog, id, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
    items.push_back(text);
  }
  return items;
}

// Selects the items as a click with Ctrl does; the list box tells its
// dialog of the change.
void Select(HWND dialog, int id, std::initializer_list<int> indexes) {
  HWND list = GetDlgItem(dialog, id);
  SendMessageA(list, LB_SETSEL, FALSE, -1);
  for (int index : indexes) SendMessageA(list, LB_SETSEL, TRUE, index);
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
}

void DoubleClick(HWND dialog, int id, int index) {
  Select(dialog, id, {index});
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, LBN_DBLCLK),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// The width in pixels of the list's widest item, in the list's font.
LONG WidestItem(HWND list) {
  HDC dc = GetDC(list);
  HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(list, WM_GETFONT, 0, 0)));
  LONG widest = 0;
  LRESULT count = SendMessageA(list, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    char text[300] = "";
    LRESULT length = SendMessageA(list, LB_GETTEXTLEN, i, 0);
    if (length <= 0 || length >= static_cast<LRESULT>(sizeof text)) continue;
    SendMessageA(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
    SIZE size{};
    if (GetTextExtentPoint32A(dc, text, static_cast<int>(length), &size) && size.cx > widest)
      widest = size.cx;
  }
  SelectObject(dc, previous);
  ReleaseDC(list, dc);
  return widest;
}

// The source list scrolls sideways as far as its widest entry, which is
// wider than the list: its horizontal scroll bar shows.
void CheckSourceListScrolls(HWND dialog, const char* when) {
  HWND list = GetDlgItem(dialog, kSource);
  LRESULT extent = SendMessageA(list, LB_GETHORIZONTALEXTENT, 0, 0);
  LONG widest = WidestItem(list);
  RECT client{};
  GetClientRect(list, &client);
  Check(extent >= widest && widest > client.right,
        "dialog 102 %s: the source list's extent %ld covers its widest entry (%ld pixels) "
        "beyond its width (%ld)",
        when, static_cast<long>(extent), static_cast<long>(widest), static_cast<long>(client.right));
  SCROLLBARINFO bar{};
  bar.cbSize = sizeof bar;
  Check(GetScrollBarInfo(list, OBJID_HSCROLL, &bar) &&
            (bar.rgstate[0] & (STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_UNAVAILABLE)) == 0,
        "dialog 102 %s: the source list shows a horizontal scroll bar", when);
}

// A connection that shows the table-list dialogs but no logon dialog.
void* LogOnWithListDialogs(const char* system) {
  Logon logon;
  std::snprintf(logon.record.serverName, sizeof logon.record.serverName, "%s", system);
  std::strcpy(logon.record.options, r3test::kDemoOptions);
  std::strcpy(logon.record.userId, r3test::kDemo.user);
  char secret[32];
  std::snprintf(secret, sizeof secret, "%s", r3test::kDemo.password);
  ExtendableLogonOptions options{8, 0, 0, 0};
  logon.result = Call("SQLLogOnSQLServerWithExtendableOptions",
                      {Slot(&logon.record), Slot(&logon.connection), Slot(secret), 0, Slot(&options),
                       Slot(logon.errorText)});
  Check(logon.result == 0, "logon without its dialog: result %ld (%s)",
        static_cast<long>(logon.result), logon.errorText);
  return logon.connection;
}

struct NameList {
  char* names[kMaxEntries] = {};
  std::uint16_t flags[kMaxEntries] = {};
  std::int32_t count = 0;
  std::int32_t result = -1;
  std::vector<std::string> Entries() const {
    std::vector<std::string> entries;
    for (std::int32_t i = 0; i < count && i < kMaxEntries; ++i)
      entries.push_back(names[i] != nullptr ? names[i] : "(null)");
    return entries;
  }
  void Free() {
    char error[255] = "";
    if (result == 0 && count > 0) {
      Call("SQLFreeTableNameList",
           {Slot(names), static_cast<std::uint32_t>(count), Slot(error)});
    }
    count = 0;
  }
};

bool AllStartWith(const std::vector<std::string>& entries, const char* prefix) {
  for (const std::string& entry : entries) {
    if (entry.rfind(prefix, 0) != 0) return false;
  }
  return true;
}

bool AnyStartsWith(const std::vector<std::string>& entries, const char* prefix) {
  for (const std::string& entry : entries) {
    if (entry.rfind(prefix, 0) == 0) return true;
  }
  return false;
}

const int kBoxes[5] = {kTransparent, kViews, kPool, kCluster, kDataClusters};

// Dialog 101: the first time the kinds other than views follow the
// include-tables flag; the user's boxes and filter (upper-cased) decide
// the list; the next time the dialog keeps the choices of the other kinds,
// and Cancel gives
// 6 with the caller's record unchanged.
void CheckTableTypeDialog(void* connection) {
  NameList list;
  r3::TableListOptions options{};
  options.includeTables = 1;
  options.includeViews = 0;
  options.word272 = 0x1234;
  char error[255] = "";
  WithUser(
      [] {
        HWND dialog = WaitForDialog(kTypesTitle);
        if (dialog == nullptr) return;
        const bool first[5] = {true, false, true, true, true};
        for (int i = 0; i < 5; ++i)
          Check(Ticked(dialog, kBoxes[i]) == first[i], "dialog 101 first shown: box %d %s",
                kBoxes[i], first[i] ? "ticked" : "clear");
        Shoot(dialog, "table-types-dialog");
        Tick(dialog, kBoxes, {true, true, false, false, false});
        Check(Ticked(dialog, kViews) && !Ticked(dialog, kPool), "dialog 101: the boxes toggle");
        Type(dialog, kFilter, "ma%");
        Click(dialog, IDOK);
      },
      [&] {
        list.result = Call("SQLFetchTableNameListVer19",
                           {Slot(connection), 0, Slot(list.names), Slot(list.flags), kMaxEntries,
                            Slot(&list.count), Slot(&options), Slot(error)});
      });
  std::vector<std::string> entries = list.Entries();
  Check(list.result == 0, "dialog 101, OK: result 0, got %ld (%s)", static_cast<long>(list.result),
        error);
  Check(!entries.empty() && AllStartWith(entries, "MA") && AnyStartsWith(entries, "MARA-"),
        "dialog 101, OK: the tables named MA%%, MARA among them (%d entries, first \"%s\")",
        static_cast<int>(entries.size()), entries.empty() ? "" : entries[0].c_str());
  Check(!AnyStartsWith(entries, "CL "), "dialog 101, OK: no data clusters with their box clear");
  Check(std::strcmp(options.nameFilter, "MA%") == 0 && options.includeViews == 1 &&
            options.includeTables == 1 && options.word272 == 0x1234,
        "dialog 101, OK: the caller's record holds the choices (\"%s\", views %d)",
        options.nameFilter, options.includeViews);
  list.Free();

  r3::TableListOptions again{};
  again.includeTables = 1;
  WithUser(
      [] {
        HWND dialog = WaitForDialog(kTypesTitle);
        if (dialog == nullptr) return;
        // Tables and views follow the caller's record, the other kinds keep
        // the last choice (no longer the first-use rule).
        const bool last[5] = {true, false, false, false, false};
        for (int i = 0; i < 5; ++i)
          Check(Ticked(dialog, kBoxes[i]) == last[i], "dialog 101 again: box %d as chosen last",
                kBoxes[i]);
        Click(dialog, IDCANCEL);
      },
      [&] {
        list.result = Call("SQLFetchTableNameListVer19",
                           {Slot(connection), 0, Slot(list.names), Slot(list.flags), kMaxEntries,
                            Slot(&list.count), Slot(&again), Slot(error)});
      });
  Check(list.result == 6 && list.count == 0, "dialog 101, Cancel: result 6, nothing listed");
  Check(again.includeViews == 0 && again.nameFilter[0] == '\0',
        "dialog 101, Cancel: the caller's record unchanged");
}

// Dialog 102: after dialog 101 (filter %) the source list holds the
// tables; > and a double-click move them, < moves one back, OK hands back
// at most the largest number, in the chosen list's order.
void CheckTableSelectionDialog(void* connection) {
  NameList list;
  std::vector<std::string> chosen;
  WithUser(
      [&chosen] {
        HWND types = WaitForDialog(kTypesTitle);
        if (types == nullptr) return;
        Tick(types, kBoxes, {true, false, false, false, false});
        Clear(types, kFilter);
        Type(types, kFilter, "%");
        Click(types, IDOK);
        HWND dialog = WaitForDialog(kSelectionTitle);
        if (dialog == nullptr) return;
        std::vector<std::string> source = Items(dialog, kSource);
        Check(source.size() >= 3 && AnyStartsWith(source, "MARA-"),
              "dialog 102: the source list holds the tables (%d)",
              static_cast<int>(source.size()));
        Check(Items(dialog, kChosen).empty(), "dialog 102: nothing chosen yet");
        Check(!Enabled(dialog, kMoveRight) && !Enabled(dialog, kMoveLeft),
              "dialog 102: > and < disabled without a selection");
        CheckSourceListScrolls(dialog, "filled");
        if (source.size() < 3) {
          Click(dialog, IDCANCEL);
          return;
        }
        Select(dialog, kSource, {0, 2});
        Check(Enabled(dialog, kMoveRight) && !Enabled(dialog, kMoveLeft),
              "dialog 102: > enabled with a source selection");
        Click(dialog, kMoveRight);
        DoubleClick(dialog, kSource, 0);  // what was the second item
        chosen = Items(dialog, kChosen);
        Check(chosen.size() == 3 && Items(dialog, kSource).size() == source.size() - 3,
              "dialog 102: three tables moved to the chosen list (%d)",
              static_cast<int>(chosen.size()));
        CheckSourceListScrolls(dialog, "after the moves");
        Shoot(dialog, "table-selection-dialog");
        Select(dialog, kChosen, {2});
        Check(Enabled(dialog, kMoveLeft), "dialog 102: < enabled with a chosen selection");
        Click(dialog, kMoveLeft);
        chosen = Items(dialog, kChosen);
        Check(chosen.size() == 2, "dialog 102: < moved one back");
        Click(dialog, IDOK);
      },
      [&] {
        list.count = 17;
        list.result = Call("SQLFetchTableNameListExtPrompt",
                           {Slot(connection), 0, Slot(list.names), Slot(list.flags), 1,
                            Slot(&list.count), 0, 0});
      });
  Check(list.result == 0, "dialog 102, OK: result 0");
  // The largest number is 1: only the first chosen table comes back.
  std::vector<std::string> entries = list.Entries();
  Check(list.count == 1 && !chosen.empty() && entries.size() == 1 && entries[0] == chosen[0] &&
            list.flags[0] == 1,
        "dialog 102, OK with largest number 1: the first chosen table (%ld, \"%s\")",
        static_cast<long>(list.count), entries.empty() ? "" : entries[0].c_str());
  list.result = 0;
  list.Free();

  // Escape (IDCANCEL) leaves the count as it was.
  NameList untouched;
  WithUser(
      [] {
        HWND types = WaitForDialog(kTypesTitle);
        if (types == nullptr) return;
        Click(types, IDOK);
        HWND dialog = WaitForDialog(kSelectionTitle);
        if (dialog == nullptr) return;
        Select(dialog, kSource, {0});
        Click(dialog, kMoveRight);
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
      },
      [&] {
        untouched.count = 17;
        untouched.result = Call("SQLFetchTableNameListExtPrompt",
                                {Slot(connection), 0, Slot(untouched.names), Slot(untouched.flags),
                                 kMaxEntries, Slot(&untouched.count), 0, 0});
      });
  Check(untouched.result == 0 && untouched.count == 17 && untouched.names[0] == nullptr,
        "dialog 102, Escape: result 0, count unchanged, nothing written");
}

void CheckTableListDialogs(const char* system) {
  void* connection = LogOnWithListDialogs(system);
  if (connection == nullptr) return;
  CheckTableTypeDialog(connection);
  CheckTableSelectionDialog(connection);
  Call("SQLLogOffSQLServer", {Slot(connection), 0});
}

// ---- The database bitmaps ------------------------------------------------

constexpr int kZoom = 2;
constexpr const char* kBitmapNames[] = {"SAPBMPU", "SAPBMPS", "SAPBMPX"};

LRESULT CALLBACK BitmapWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_PAINT) return DefWindowProcA(window, message, wParam, lParam);
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  HDC memory = CreateCompatibleDC(dc);
  int y = 8;
  for (const char* name : kBitmapNames) {
    HBITMAP bitmap = LoadBitmapA(driver_calls::driver, name);
    BITMAP size{};
    GetObjectA(bitmap, sizeof size, &size);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    TextOutA(dc, 8, y + size.bmHeight * kZoom / 2 - 8, name, static_cast<int>(std::strlen(name)));
    StretchBlt(dc, 90, y, size.bmWidth * kZoom, size.bmHeight * kZoom, memory, 0, 0, size.bmWidth,
               size.bmHeight, SRCCOPY);
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    y += size.bmHeight * kZoom + 8;
  }
  DeleteDC(memory);
  EndPaint(window, &paint);
  return 0;
}

// Shows the three bitmaps of the DLL's resources, twice their size.
void ShootBitmaps() {
  if (screenshots == nullptr) return;
  WNDCLASSA kind{};
  kind.lpfnWndProc = BitmapWindow;
  kind.hInstance = GetModuleHandleA(nullptr);
  kind.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  kind.lpszClassName = "R3BitmapShow";
  RegisterClassA(&kind);
  RECT area{0, 0, 90 + 142 * kZoom + 8, 3 * (43 * kZoom + 8) + 8};
  AdjustWindowRect(&area, WS_OVERLAPPED | WS_CAPTION, FALSE);
  HWND window = CreateWindowA("R3BitmapShow", "r3driver.dll bitmaps", WS_OVERLAPPED | WS_CAPTION,
                              40, 40, area.right - area.left, area.bottom - area.top, nullptr,
                              nullptr, kind.hInstance, nullptr);
  ShowWindow(window, SW_SHOW);
  UpdateWindow(window);
  for (int i = 0; i < 20; ++i) {  // let the window manager place and paint it
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    Sleep(25);
  }
  Shoot(window, "bitmaps");
  DestroyWindow(window);
}

}  // namespace

const char* const check_main::kProgram = "dialog_check";

void check_main::RunChecks(const char* system) {
  screenshots = std::getenv("R3_SCREENSHOTS");
  if (!driver_calls::LoadDriver()) return;
  realBeep = reinterpret_cast<BeepFunction>(ReplaceImport(
      driver_calls::driver, "user32.dll", "MessageBeep", reinterpret_cast<void*>(&CountingBeep)));
  Check(realBeep != nullptr, "r3driver.dll imports MessageBeep from user32.dll");
  if (realBeep != nullptr) {
    CheckTypedLogon(system);
    CheckCancelledLogon(system);
    CheckFailedLogon(system);
  }
  CheckTableListDialogs(system);
  ShootBitmaps();
  FreeLibrary(driver_calls::driver);
}
