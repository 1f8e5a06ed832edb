// Cursors, message boxes and beeps: the stand-in records them for tests.
// Cursors may be set from several threads at once: as on Windows, each
// thread has its own current cursor, and the shared records (the system
// cursors and the log of changes) are guarded by a lock.
#include <cstdio>
#include <map>
#include <mutex>

#include "state.h"

struct HICON__ {
  int id;
};

namespace {

std::mutex cursorLock;  // guards the system cursors and the change log
std::vector<HCURSOR> cursorChanges;
thread_local HCURSOR currentCursor = nullptr;  // null: the arrow

// System cursors exist once each, so handles compare equal across loads.
HCURSOR SystemCursor(WORD id) {
  static std::map<WORD, HICON__> cursors;
  std::lock_guard lock(cursorLock);
  auto it = cursors.try_emplace(id, HICON__{id}).first;
  return &it->second;
}

// The answer of a message box's first button.
int FirstButton(UINT type) {
  switch (type & 0xF) {
    case MB_ABORTRETRYIGNORE: return IDABORT;
    case MB_YESNO:
    case MB_YESNOCANCEL: return IDYES;
    case MB_RETRYCANCEL: return IDRETRY;
    default: return IDOK;
  }
}

}  // namespace

HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR cursorName) {
  if (instance != nullptr || !IS_INTRESOURCE(cursorName)) {
    // The driver's module holds no cursors.
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  return SystemCursor(LOWORD(cursorName));
}

HCURSOR WINAPI SetCursor(HCURSOR cursor) {
  HCURSOR previous = win32_testing::CurrentCursor();
  currentCursor = cursor;
  std::lock_guard lock(cursorLock);
  cursorChanges.push_back(cursor);
  return previous;
}

HCURSOR WINAPI GetCursor(void) { return win32_testing::CurrentCursor(); }

int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  r3win32::State& s = r3win32::GetState();
  s.messageBoxes.push_back({owner, text ? text : "", caption ? caption : "Error", type});
  if (!s.script.empty() && s.script.front().kind == win32_testing::Step::Kind::kAnswerMessageBox) {
    int answer = s.script.front().value;
    s.script.pop_front();
    return answer;
  }
  return FirstButton(type);
}

BOOL WINAPI MessageBeep(UINT type) {
  r3win32::GetState().beeps.push_back(type);
  return TRUE;
}

namespace win32_testing {

HCURSOR CurrentCursor() { return currentCursor != nullptr ? currentCursor : ArrowCursor(); }

const std::vector<HCURSOR>& CursorChanges() { return cursorChanges; }
HCURSOR WaitCursor() { return SystemCursor(32514); }
HCURSOR ArrowCursor() { return SystemCursor(32512); }
const std::vector<MessageBoxRecord>& MessageBoxes() { return r3win32::GetState().messageBoxes; }
const std::vector<UINT>& Beeps() { return r3win32::GetState().beeps; }

}  // namespace win32_testing

void r3win32::ResetCursors() {
  currentCursor = win32_testing::ArrowCursor();
  std::lock_guard lock(cursorLock);
  cursorChanges.clear();
}
