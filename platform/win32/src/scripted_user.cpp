// The scripted user: the steps a test queues, and how each one is done to
// a dialog the way a person's keys and clicks would reach it.
#include "scripted_user.h"

#include <cctype>
#include <cstdio>

#include "state.h"
#include "window.h"

namespace r3win32 {
namespace {

using win32_testing::Step;

std::string DialogName(HWND dialog) { return "dialog " + std::to_string(dialog->templateId); }

void Fail(HWND dialog, const std::string& why) {
  ScriptError(DialogName(dialog) + ": " + why);
  EndDialog(dialog, -1);
}

HWND Control(HWND dialog, int id, HWND__::Kind kind, const char* kindName) {
  HWND control = GetDlgItem(dialog, id);
  if (control == nullptr || control->kind != kind) {
    Fail(dialog, "no " + std::string(kindName) + " with id " + std::to_string(id));
    return nullptr;
  }
  return control;
}

// A control the user cannot work because it or its dialog is disabled.
bool Refuses(HWND control) {
  if (control->enabled && control->parent->enabled) return false;
  ++GetState().ignoredPresses;
  return true;
}

void Changed(HWND edit) {
  Notify(edit, EN_UPDATE);
  if (IsLive(edit)) Notify(edit, EN_CHANGE);
}

void TypeInto(HWND dialog, HWND edit, const std::string& text) {
  for (char c : text) {
    if (!IsLive(edit) || dialog->ended) {
      ScriptError(DialogName(dialog) + ": ended while typing \"" + text + "\"");
      return;
    }
    if (Refuses(edit) || (edit->style & ES_READONLY)) continue;
    if (c == '\b') {
      if (edit->text.empty()) continue;
      edit->text.pop_back();
    } else {
      if (edit->text.size() >= edit->limit) {
        Notify(edit, EN_MAXTEXT);
        continue;
      }
      if ((edit->style & ES_NUMBER) && !std::isdigit(static_cast<unsigned char>(c))) continue;
      std::string typed(1, c);
      ApplyCase(edit, typed);
      edit->text += typed;
    }
    Changed(edit);
  }
}

void PressButton(HWND button) {
  if (Refuses(button)) return;
  switch (button->style & BS_TYPEMASK) {
    case BS_AUTOCHECKBOX:
      button->check = button->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
      break;
    case BS_AUTO3STATE:
      button->check = (button->check + 1) % 3;
      break;
    case BS_AUTORADIOBUTTON:
      button->check = BST_CHECKED;
      break;
    default:
      break;
  }
  Notify(button, BN_CLICKED);
}

void SendCommand(HWND dialog, int id) {
  HWND control = GetDlgItem(dialog, id);
  SetLastError(ERROR_SUCCESS);
  dialog->proc(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(control));
}

// Enter clicks the default push button when it is enabled; without one it
// sends IDOK.
void PressEnter(HWND dialog) {
  for (auto& child : dialog->children) {
    if (child->kind == HWND__::Kind::kButton && (child->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
      if (!Refuses(child.get())) Notify(child.get(), BN_CLICKED);
      return;
    }
  }
  SendCommand(dialog, IDOK);
}

// The close box: WM_CLOSE, and unless the procedure takes it, a click of the
// Cancel button (a beep when that button is disabled).
void PressCloseBox(HWND dialog) {
  if (dialog->proc(dialog, WM_CLOSE, 0, 0) != FALSE || dialog->ended) return;
  HWND cancel = GetDlgItem(dialog, IDCANCEL);
  if (cancel != nullptr && !cancel->enabled) {
    MessageBeep(0);
    return;
  }
  SendCommand(dialog, IDCANCEL);
}

int FindItem(HWND dialog, HWND list, const Step& step) {
  if (step.item >= 0) {
    if (step.item < static_cast<int>(list->items.size())) return step.item;
    Fail(dialog, "list " + std::to_string(list->id) + " has no item " + std::to_string(step.item));
    return -1;
  }
  for (std::size_t i = 0; i < list->items.size(); ++i) {
    if (list->items[i].text == step.text) return static_cast<int>(i);
  }
  Fail(dialog, "list " + std::to_string(list->id) + " has no item \"" + step.text + "\"");
  return -1;
}

void ClickList(HWND dialog, const Step& step, ClickMode mode, bool twice) {
  HWND list = Control(dialog, step.control, HWND__::Kind::kListBox, "list box");
  if (list == nullptr || Refuses(list)) return;
  int item = FindItem(dialog, list, step);
  if (item < 0) return;
  ClickListItem(list, item, mode);
  if (!(list->style & LBS_NOTIFY)) return;
  Notify(list, LBN_SELCHANGE);
  if (twice && IsLive(list) && !dialog->ended) Notify(list, LBN_DBLCLK);
}

void Do(HWND dialog, const Step& step) {
  switch (step.kind) {
    case Step::Kind::kExpectDialog:
      if (dialog->templateId != step.value) {
        Fail(dialog, "shown where the script expected dialog " + std::to_string(step.value));
      }
      return;
    case Step::Kind::kType:
      if (HWND edit = Control(dialog, step.control, HWND__::Kind::kEdit, "edit")) {
        TypeInto(dialog, edit, step.text);
      }
      return;
    case Step::Kind::kClear:
    case Step::Kind::kPaste:
      if (HWND edit = Control(dialog, step.control, HWND__::Kind::kEdit, "edit")) {
        if (Refuses(edit)) return;
        std::string text = step.kind == Step::Kind::kPaste ? step.text : "";
        ApplyCase(edit, text);
        if (text.size() > edit->limit) text.resize(edit->limit);
        if (text == edit->text) return;
        edit->text = text;
        Changed(edit);
      }
      return;
    case Step::Kind::kPress:
      if (HWND button = Control(dialog, step.control, HWND__::Kind::kButton, "button")) {
        PressButton(button);
      }
      return;
    case Step::Kind::kEnter:
      PressEnter(dialog);
      return;
    case Step::Kind::kEscape:
      SendCommand(dialog, IDCANCEL);
      return;
    case Step::Kind::kCloseBox:
      PressCloseBox(dialog);
      return;
    case Step::Kind::kClick:
      ClickList(dialog, step, ClickMode::kPlain, false);
      return;
    case Step::Kind::kCtrlClick:
      ClickList(dialog, step, ClickMode::kCtrl, false);
      return;
    case Step::Kind::kShiftClick:
      ClickList(dialog, step, ClickMode::kShift, false);
      return;
    case Step::Kind::kDoubleClick:
      ClickList(dialog, step, ClickMode::kPlain, true);
      return;
    case Step::Kind::kInspect:
      if (step.inspect) step.inspect(dialog);
      return;
    case Step::Kind::kAnswerMessageBox:
      ScriptError(DialogName(dialog) + ": a message box answer is due but no message box was shown");
      return;
  }
}

}  // namespace

void TakeNextStep(HWND dialog) {
  State& s = GetState();
  if (s.script.empty()) {
    Fail(dialog, "the script ran out while it was open");
    return;
  }
  Step step = std::move(s.script.front());
  s.script.pop_front();
  Do(dialog, step);
}

}  // namespace r3win32

namespace win32_testing {
namespace {

Step Make(Step::Kind kind, int control = 0, std::string text = {}, int item = -1) {
  Step s;
  s.kind = kind;
  s.control = control;
  s.text = std::move(text);
  s.item = item;
  return s;
}

}  // namespace

Step ExpectDialog(int templateId) {
  Step s = Make(Step::Kind::kExpectDialog);
  s.value = templateId;
  return s;
}
Step Type(int editId, std::string text) { return Make(Step::Kind::kType, editId, std::move(text)); }
Step Clear(int editId) { return Make(Step::Kind::kClear, editId); }
Step Paste(int editId, std::string text) { return Make(Step::Kind::kPaste, editId, std::move(text)); }
Step Press(int buttonId) { return Make(Step::Kind::kPress, buttonId); }
Step Enter() { return Make(Step::Kind::kEnter); }
Step Escape() { return Make(Step::Kind::kEscape); }
Step CloseBox() { return Make(Step::Kind::kCloseBox); }
Step Click(int listId, int item) { return Make(Step::Kind::kClick, listId, {}, item); }
Step Click(int listId, std::string itemText) { return Make(Step::Kind::kClick, listId, std::move(itemText)); }
Step CtrlClick(int listId, int item) { return Make(Step::Kind::kCtrlClick, listId, {}, item); }
Step CtrlClick(int listId, std::string itemText) {
  return Make(Step::Kind::kCtrlClick, listId, std::move(itemText));
}
Step ShiftClick(int listId, int item) { return Make(Step::Kind::kShiftClick, listId, {}, item); }
Step DoubleClick(int listId, int item) { return Make(Step::Kind::kDoubleClick, listId, {}, item); }
Step DoubleClick(int listId, std::string itemText) {
  return Make(Step::Kind::kDoubleClick, listId, std::move(itemText));
}
Step Inspect(std::function<void(HWND dialog)> check) {
  Step s = Make(Step::Kind::kInspect);
  s.inspect = std::move(check);
  return s;
}
Step AnswerMessageBox(int answer) {
  Step s = Make(Step::Kind::kAnswerMessageBox);
  s.value = answer;
  return s;
}

void SetScript(std::vector<Step> steps) {
  auto& script = r3win32::GetState().script;
  script.assign(std::make_move_iterator(steps.begin()), std::make_move_iterator(steps.end()));
}

void AddSteps(std::vector<Step> steps) {
  auto& script = r3win32::GetState().script;
  for (auto& step : steps) script.push_back(std::move(step));
}

std::size_t StepsLeft() { return r3win32::GetState().script.size(); }
const std::vector<std::string>& ScriptErrors() { return r3win32::GetState().scriptErrors; }
int IgnoredPresses() { return r3win32::GetState().ignoredPresses; }
const std::vector<DialogRecord>& Dialogs() { return r3win32::GetState().dialogs; }

const ControlState* DialogRecord::Find(int id) const {
  for (const ControlState& c : controls) {
    if (c.id == id) return &c;
  }
  return nullptr;
}

int OpenFileCount() { return static_cast<int>(r3win32::GetState().openFiles.size()); }
void SetFreeDiskSpace(long long bytes) { r3win32::GetState().freeDiskSpace = bytes < 0 ? -1 : bytes; }
void FailFileReadAt(int n) { r3win32::GetState().readsUntilFailure = n < 0 ? 0 : n; }
int LiveBitmapCount() { return r3win32::GetState().liveBitmaps; }

void Reset() {
  r3win32::State& s = r3win32::GetState();
  s.script.clear();
  s.scriptErrors.clear();
  s.ignoredPresses = 0;
  s.dialogs.clear();
  s.messageBoxes.clear();
  s.beeps.clear();
  s.freeDiskSpace = -1;
  s.readsUntilFailure = 0;
  r3win32::ResetCursors();
  SetLastError(ERROR_SUCCESS);
}

}  // namespace win32_testing

namespace r3win32 {

State& GetState() {
  static State state;
  return state;
}

void ScriptError(const std::string& message) {
  std::fprintf(stderr, "win32 stand-in: %s\n", message.c_str());
  GetState().scriptErrors.push_back(message);
}

}  // namespace r3win32
