// The stand-in's windows: a dialog and one child window per control, with
// the state a real control keeps (text, check, enabled, list items), and
// the few helpers the user-interface files share.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fonts.h"

struct HWND__ {
  enum class Kind { kDialog, kEdit, kButton, kStatic, kListBox, kOther };

  Kind kind = Kind::kOther;
  int id = 0;
  std::string windowClass;
  std::uint32_t style = 0;
  std::string text;
  bool enabled = true;
  HWND__* parent = nullptr;
  // WM_GETFONT: the dialog's font for the dialog and its controls; null for
  // the system font.
  HFONT font = nullptr;

  // Buttons.
  UINT check = BST_UNCHECKED;

  // Edits: the most characters the user may type (EM_LIMITTEXT).
  std::size_t limit = 30000;

  // List boxes.
  struct Item {
    std::string text;
    bool selected = false;
  };
  std::vector<Item> items;
  int caret = 0;
  int anchor = 0;
  int horizontalExtent = 0;  // LB_SETHORIZONTALEXTENT, in pixels

  // Dialogs.
  int templateId = 0;
  std::unique_ptr<HFONT__> dialogFont;  // the template's FONT
  DLGPROC proc = nullptr;
  std::vector<std::unique_ptr<HWND__>> children;
  bool ended = false;
  INT_PTR result = 0;
};

namespace r3win32 {

// Whether the handle names a window that exists now.
bool IsLive(HWND window);
void Register(HWND window);
void Unregister(HWND window);

// The live window, or null with ERROR_INVALID_WINDOW_HANDLE.
HWND Check(HWND window);

// The topmost open dialog (the active window), or null.
HWND ActiveDialog();
void PushDialog(HWND dialog);
void PopDialog(HWND dialog);

// Sends WM_COMMAND with the control's id and the notification code to the
// control's dialog.
void Notify(HWND control, WORD code);

// Sets a control's text; edits notify EN_UPDATE and EN_CHANGE, as real ones do.
void SetText(HWND window, const char* text);

// Turns text into capitals (ES_UPPERCASE) or small letters (ES_LOWERCASE)
// as the edit's style says.
void ApplyCase(HWND edit, std::string& text);

// Copies text into a caller buffer of bufferMax bytes, cutting it to fit
// with its NUL; returns the characters copied.
int CopyText(const std::string& text, char* buffer, int bufferMax);

LRESULT ListBoxMessage(HWND list, UINT message, WPARAM wParam, LPARAM lParam);

// User actions on a list box: select as a click (plain, with Ctrl or with
// Shift) does with the box's selection style. Returns false for a bad item.
enum class ClickMode { kPlain, kCtrl, kShift };
bool ClickListItem(HWND list, int item, ClickMode mode);

bool IsMultiSelect(HWND list);

}  // namespace r3win32
