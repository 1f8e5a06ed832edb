// Windows and their messages: texts, check states, enabled states, and the
// messages of edits and buttons (list boxes: list_box.cpp).
#include "window.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <set>

#include "state.h"

namespace r3win32 {
namespace {

std::set<HWND>& LiveWindows() {
  static std::set<HWND> windows;
  return windows;
}

std::vector<HWND>& DialogStack() {
  static std::vector<HWND> stack;
  return stack;
}

// Notifications that set off further notifications (a procedure that sets
// an edit's text while handling EN_UPDATE of it) stop at this depth.
constexpr int kMaxNotifyDepth = 64;
int notifyDepth = 0;

LRESULT EditMessage(HWND edit, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case EM_LIMITTEXT:
      edit->limit = wParam == 0 ? 0x7FFFFFFE : static_cast<std::size_t>(wParam);
      return 0;
    case EM_GETLIMITTEXT:
      return static_cast<LRESULT>(edit->limit);
    default:
      return 0;  // selection, caret and the like have no effect here
  }
}

LRESULT ButtonMessage(HWND button, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case BM_GETCHECK:
      return button->check;
    case BM_SETCHECK:
      button->check = static_cast<UINT>(wParam);
      return 0;
    case BM_CLICK:
      if (button->enabled) Notify(button, BN_CLICKED);
      return 0;
    default:
      return 0;
  }
}

}  // namespace

void ApplyCase(HWND edit, std::string& text) {
  for (char& c : text) {
    unsigned char u = static_cast<unsigned char>(c);
    if (edit->style & ES_UPPERCASE) c = static_cast<char>(std::toupper(u));
    if (edit->style & ES_LOWERCASE) c = static_cast<char>(std::tolower(u));
  }
}

bool IsLive(HWND window) { return window != nullptr && LiveWindows().count(window) != 0; }
void Register(HWND window) { LiveWindows().insert(window); }
void Unregister(HWND window) { LiveWindows().erase(window); }

HWND Check(HWND window) {
  if (IsLive(window)) return window;
  SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return nullptr;
}

HWND ActiveDialog() { return DialogStack().empty() ? nullptr : DialogStack().back(); }
void PushDialog(HWND dialog) { DialogStack().push_back(dialog); }
void PopDialog(HWND dialog) {
  auto& stack = DialogStack();
  stack.erase(std::remove(stack.begin(), stack.end(), dialog), stack.end());
}

void Notify(HWND control, WORD code) {
  HWND dialog = control->parent;
  if (!IsLive(dialog) || dialog->proc == nullptr) return;
  if (notifyDepth >= kMaxNotifyDepth) {
    ScriptError("notifications nest too deep at control " + std::to_string(control->id));
    return;
  }
  ++notifyDepth;
  dialog->proc(dialog, WM_COMMAND, MAKEWPARAM(control->id, code), reinterpret_cast<LPARAM>(control));
  --notifyDepth;
}

void SetText(HWND window, const char* text) {
  window->text = text != nullptr ? text : "";
  if (window->kind == HWND__::Kind::kEdit) {
    ApplyCase(window, window->text);
    Notify(window, EN_UPDATE);
    if (IsLive(window)) Notify(window, EN_CHANGE);
  }
}

int CopyText(const std::string& text, char* buffer, int bufferMax) {
  if (buffer == nullptr || bufferMax <= 0) return 0;
  std::size_t n = std::min(text.size(), static_cast<std::size_t>(bufferMax - 1));
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return static_cast<int>(n);
}

}  // namespace r3win32

using r3win32::Check;

LRESULT WINAPI SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (Check(window) == nullptr) return 0;
  switch (message) {
    case WM_SETTEXT:
      r3win32::SetText(window, reinterpret_cast<const char*>(lParam));
      return TRUE;
    case WM_GETTEXT:
      return r3win32::CopyText(window->text, reinterpret_cast<char*>(lParam), static_cast<int>(wParam));
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(window->text.size());
    case WM_SETFONT:
      window->font = reinterpret_cast<HFONT>(wParam);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(window->font);
    default:
      break;
  }
  switch (window->kind) {
    case HWND__::Kind::kDialog:
      return window->proc != nullptr ? window->proc(window, message, wParam, lParam) : 0;
    case HWND__::Kind::kEdit:
      return r3win32::EditMessage(window, message, wParam, lParam);
    case HWND__::Kind::kButton:
      return r3win32::ButtonMessage(window, message, wParam, lParam);
    case HWND__::Kind::kListBox:
      return r3win32::ListBoxMessage(window, message, wParam, lParam);
    default:
      return 0;
  }
}

LRESULT WINAPI SendDlgItemMessageA(HWND dialog, int controlId, UINT message, WPARAM wParam,
                                   LPARAM lParam) {
  HWND control = GetDlgItem(dialog, controlId);
  return control != nullptr ? SendMessageA(control, message, wParam, lParam) : 0;
}

HWND WINAPI GetDlgItem(HWND dialog, int controlId) {
  if (Check(dialog) == nullptr) return nullptr;
  for (auto& child : dialog->children) {
    if (LOWORD(child->id) == LOWORD(controlId)) return child.get();
  }
  SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return nullptr;
}

int WINAPI GetDlgCtrlID(HWND control) { return Check(control) != nullptr ? control->id : 0; }

HWND WINAPI GetParent(HWND window) { return Check(window) != nullptr ? window->parent : nullptr; }

HWND WINAPI GetActiveWindow(void) { return r3win32::ActiveDialog(); }

HWND WINAPI SetFocus(HWND window) {
  static HWND focus = nullptr;
  HWND previous = r3win32::IsLive(focus) ? focus : nullptr;
  focus = window;
  return previous;
}

UINT WINAPI GetDlgItemTextA(HWND dialog, int controlId, LPSTR buffer, int bufferMax) {
  HWND control = GetDlgItem(dialog, controlId);
  if (control == nullptr) {
    if (buffer != nullptr && bufferMax > 0) buffer[0] = '\0';
    return 0;
  }
  return static_cast<UINT>(r3win32::CopyText(control->text, buffer, bufferMax));
}

BOOL WINAPI SetDlgItemTextA(HWND dialog, int controlId, LPCSTR text) {
  HWND control = GetDlgItem(dialog, controlId);
  if (control == nullptr) return FALSE;
  r3win32::SetText(control, text);
  return TRUE;
}

UINT WINAPI GetDlgItemInt(HWND dialog, int controlId, BOOL* translated, BOOL isSigned) {
  if (translated != nullptr) *translated = FALSE;
  HWND control = GetDlgItem(dialog, controlId);
  if (control == nullptr) return 0;
  const char* p = control->text.c_str();
  while (*p == ' ') ++p;
  bool negative = isSigned && *p == '-';
  if (negative) ++p;
  if (!std::isdigit(static_cast<unsigned char>(*p))) return 0;
  unsigned long long value = 0;
  while (std::isdigit(static_cast<unsigned char>(*p))) {
    value = value * 10 + static_cast<unsigned>(*p++ - '0');
    if (value > 0xFFFFFFFFull) return 0;
  }
  if (*p != '\0') return 0;
  if (translated != nullptr) *translated = TRUE;
  return negative ? static_cast<UINT>(-static_cast<long long>(value)) : static_cast<UINT>(value);
}

BOOL WINAPI SetDlgItemInt(HWND dialog, int controlId, UINT value, BOOL isSigned) {
  char text[16];
  if (isSigned) {
    std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
  } else {
    std::snprintf(text, sizeof text, "%u", value);
  }
  return SetDlgItemTextA(dialog, controlId, text);
}

int WINAPI GetWindowTextA(HWND window, LPSTR buffer, int bufferMax) {
  if (Check(window) == nullptr) {
    if (buffer != nullptr && bufferMax > 0) buffer[0] = '\0';
    return 0;
  }
  return r3win32::CopyText(window->text, buffer, bufferMax);
}

int WINAPI GetWindowTextLengthA(HWND window) {
  return Check(window) != nullptr ? static_cast<int>(window->text.size()) : 0;
}

BOOL WINAPI SetWindowTextA(HWND window, LPCSTR text) {
  if (Check(window) == nullptr) return FALSE;
  r3win32::SetText(window, text);
  return TRUE;
}

BOOL WINAPI CheckDlgButton(HWND dialog, int buttonId, UINT check) {
  HWND button = GetDlgItem(dialog, buttonId);
  if (button == nullptr) return FALSE;
  button->check = check;
  return TRUE;
}

UINT WINAPI IsDlgButtonChecked(HWND dialog, int buttonId) {
  HWND button = GetDlgItem(dialog, buttonId);
  return button != nullptr ? button->check : BST_UNCHECKED;
}

// Answers whether the window was disabled before.
BOOL WINAPI EnableWindow(HWND window, BOOL enable) {
  if (Check(window) == nullptr) return FALSE;
  BOOL wasDisabled = !window->enabled;
  window->enabled = enable != FALSE;
  return wasDisabled;
}

BOOL WINAPI IsWindowEnabled(HWND window) {
  return Check(window) != nullptr && window->enabled ? TRUE : FALSE;
}

BOOL WINAPI IsWindow(HWND window) { return r3win32::IsLive(window) ? TRUE : FALSE; }
