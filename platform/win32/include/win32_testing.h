// What tests see of the native Win32 stand-in: the scripted user that works
// the modal dialogs, and the records of message boxes, beeps and cursors.
// Text is measured in fixed-width fonts: a character of the dialogs' 8-point
// font is 5 pixels wide, one of the system font that a device context starts
// with 8 pixels.
//
// A test sets up the user's steps before it calls the code that shows a
// dialog. Every dialog the code opens (also a nested one, and the same
// dialog shown again) takes its steps from the front of one queue, in
// order, until its dialog procedure calls EndDialog. The user behaves like
// a person at a real Windows dialog:
//   - typing goes into an edit one character at a time; each character that
//     the edit takes sends EN_UPDATE and then EN_CHANGE to the dialog
//     procedure (ES_UPPERCASE edits turn letters into capitals, and an edit
//     at its EM_LIMITTEXT limit refuses further characters). Setting an
//     edit's text from code (SetWindowTextA, SetDlgItemTextA) notifies the
//     same way, as a real edit does;
//   - pressing a button that is disabled does nothing (counted in
//     IgnoredPresses); pressing an automatic check box toggles it first;
//   - Escape sends IDCANCEL; the close box sends WM_CLOSE and, unless the
//     procedure handles it, IDCANCEL;
//   - clicks in a list box select as LBS_EXTENDEDSEL, LBS_MULTIPLESEL or
//     single selection prescribe and notify LBN_SELCHANGE; a double-click
//     selects and then notifies LBN_DBLCLK (with LBS_NOTIFY).
// When the queue runs dry while a dialog is open, or a step cannot be done
// (a missing control, an unknown item, another dialog than expected), the
// problem is recorded in ScriptErrors() and the dialog ends with -1.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "win32_resources.h"

namespace win32_testing {

// One action of the scripted user.
struct Step {
  enum class Kind {
    kExpectDialog,   // the dialog now taking steps must come from `value`
    kType,           // type `text` into edit `control` ('\b' is backspace)
    kClear,          // select all of edit `control` and delete it
    kPaste,          // replace all of edit `control` by `text` in one change
    kPress,          // click button `control`
    kEnter,          // press Enter: the default push button
    kEscape,         // press Escape
    kCloseBox,       // click the close box
    kClick,          // click item `item` (or the item reading `text`) of list `control`
    kCtrlClick,      // Ctrl+click: toggle one item
    kShiftClick,     // Shift+click: select from the anchor to this item
    kDoubleClick,    // double-click one item
    kInspect,        // call `inspect` with the dialog window
    kAnswerMessageBox,  // the next message box is answered with `value`
  };
  Kind kind = Kind::kInspect;
  int control = 0;
  std::string text;
  int item = -1;  // -1: find the item by `text`
  int value = 0;
  std::function<void(HWND dialog)> inspect;
};

Step ExpectDialog(int templateId);
Step Type(int editId, std::string text);
Step Clear(int editId);
Step Paste(int editId, std::string text);
Step Press(int buttonId);
Step Enter();
Step Escape();
Step CloseBox();
Step Click(int listId, int item);
Step Click(int listId, std::string itemText);
Step CtrlClick(int listId, int item);
Step CtrlClick(int listId, std::string itemText);
Step ShiftClick(int listId, int item);
Step DoubleClick(int listId, int item);
Step DoubleClick(int listId, std::string itemText);
Step Inspect(std::function<void(HWND dialog)> check);
// Message boxes need no step: without one they are answered with their first
// button (IDOK for MB_OK). This step answers the next one otherwise.
Step AnswerMessageBox(int answer);

// Replaces the user's queue; AddSteps appends to it.
void SetScript(std::vector<Step> steps);
void AddSteps(std::vector<Step> steps);
std::size_t StepsLeft();
const std::vector<std::string>& ScriptErrors();
int IgnoredPresses();

// One control of a dialog as it was when the dialog ended.
struct ControlState {
  int id = 0;
  std::string windowClass;
  std::string text;
  bool enabled = true;
  UINT check = BST_UNCHECKED;
  std::vector<std::string> items;
  std::vector<int> selected;
  int horizontalExtent = 0;  // list boxes: the last LB_SETHORIZONTALEXTENT
};

// A dialog that was shown, in the order they ended.
struct DialogRecord {
  int templateId = 0;
  INT_PTR result = 0;
  std::vector<ControlState> controls;
  const ControlState* Find(int id) const;
};
const std::vector<DialogRecord>& Dialogs();

struct MessageBoxRecord {
  HWND owner = nullptr;
  std::string text;
  std::string caption;
  UINT type = 0;
};
const std::vector<MessageBoxRecord>& MessageBoxes();
const std::vector<UINT>& Beeps();

// Cursors: the one current now on the calling thread (each thread has its
// own), every cursor SetCursor made current on any thread (in order; read it
// once the threads are done), and the two system cursors the driver deals
// with.
HCURSOR CurrentCursor();
const std::vector<HCURSOR>& CursorChanges();
HCURSOR WaitCursor();
HCURSOR ArrowCursor();

// The module handle the stand-in reports for the process and its modules.
HINSTANCE ModuleHandle();

// Files opened by _lopen/_lcreat and not yet closed; bitmaps not yet
// deleted; device contexts of GetDC not yet released.
int OpenFileCount();

// Faults of the disk behind the handle-based file calls. After
// SetFreeDiskSpace(n), _lwrite writes n more bytes in all: a write that does
// not fit writes what fits and answers that count, or HFILE_ERROR when
// nothing fits (last error ERROR_DISK_FULL); a negative n lifts the limit.
// FailFileReadAt(n): the nth _lread from now reads nothing and answers
// HFILE_ERROR (last error ERROR_READ_FAULT); 0 disarms. Reset lifts both.
void SetFreeDiskSpace(long long bytes);
void FailFileReadAt(int n);
int LiveBitmapCount();
int OpenDeviceContextCount();

// Forgets the script, all records and errors, and the disk faults, and makes
// the arrow current. Open dialogs, files and bitmaps are not touched.
void Reset();

}  // namespace win32_testing
