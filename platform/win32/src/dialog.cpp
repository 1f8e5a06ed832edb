// Modal dialogs from the driver's templates: one window per control, the
// dialog procedure run as Windows runs it, and the scripted user standing
// in for the message loop.
#include <strings.h>

#include <memory>

#include "scripted_user.h"
#include "state.h"
#include "win32_resources.h"
#include "window.h"

namespace {

HWND__::Kind KindOf(const char* windowClass) {
  if (strcasecmp(windowClass, "EDIT") == 0) return HWND__::Kind::kEdit;
  if (strcasecmp(windowClass, "BUTTON") == 0) return HWND__::Kind::kButton;
  if (strcasecmp(windowClass, "STATIC") == 0) return HWND__::Kind::kStatic;
  if (strcasecmp(windowClass, "LISTBOX") == 0) return HWND__::Kind::kListBox;
  return HWND__::Kind::kOther;
}

std::unique_ptr<HWND__> CreateDialogWindow(const win32_resources::DialogTemplate& t, DLGPROC proc) {
  auto dialog = std::make_unique<HWND__>();
  dialog->kind = HWND__::Kind::kDialog;
  dialog->windowClass = "#32770";
  dialog->style = t.style;
  dialog->text = t.caption;
  dialog->enabled = (t.style & WS_DISABLED) == 0;
  dialog->templateId = static_cast<int>(t.id);
  dialog->proc = proc;
  if (t.fontName != nullptr && t.fontName[0] != '\0') {
    dialog->dialogFont = r3win32::MakeFont(t.fontName, t.fontSize);
    dialog->font = dialog->dialogFont.get();
  }
  for (std::size_t i = 0; i < t.controlCount; ++i) {
    const win32_resources::ControlTemplate& c = t.controls[i];
    auto child = std::make_unique<HWND__>();
    child->kind = KindOf(c.windowClass);
    child->id = c.id;
    child->windowClass = c.windowClass;
    child->style = c.style;
    child->text = child->kind == HWND__::Kind::kEdit || child->kind == HWND__::Kind::kListBox ? "" : c.text;
    child->enabled = (c.style & WS_DISABLED) == 0;
    child->parent = dialog.get();
    child->font = dialog->font;
    dialog->children.push_back(std::move(child));
  }
  return dialog;
}

win32_testing::DialogRecord Snapshot(HWND dialog) {
  win32_testing::DialogRecord record;
  record.templateId = dialog->templateId;
  record.result = dialog->result;
  for (auto& child : dialog->children) {
    win32_testing::ControlState state;
    state.id = child->id;
    state.windowClass = child->windowClass;
    state.text = child->text;
    state.enabled = child->enabled;
    state.check = child->check;
    state.horizontalExtent = child->horizontalExtent;
    for (std::size_t i = 0; i < child->items.size(); ++i) {
      state.items.push_back(child->items[i].text);
      if (child->items[i].selected) state.selected.push_back(static_cast<int>(i));
    }
    record.controls.push_back(std::move(state));
  }
  return record;
}

}  // namespace

INT_PTR WINAPI DialogBoxParamA(HINSTANCE, LPCSTR templateName, HWND parent, DLGPROC dialogProc,
                               LPARAM initParam) {
  const win32_resources::DialogTemplate* t = win32_resources::FindDialog(templateName);
  if (t == nullptr) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return -1;
  }
  if ((parent != nullptr && !r3win32::IsLive(parent)) || dialogProc == nullptr) {
    SetLastError(parent != nullptr && !r3win32::IsLive(parent) ? ERROR_INVALID_WINDOW_HANDLE
                                                               : ERROR_INVALID_PARAMETER);
    return -1;
  }
  std::unique_ptr<HWND__> owned = CreateDialogWindow(*t, dialogProc);
  HWND dialog = owned.get();
  r3win32::Register(dialog);
  HWND firstTabStop = nullptr;
  for (auto& child : dialog->children) {
    r3win32::Register(child.get());
    if (firstTabStop == nullptr && (child->style & WS_TABSTOP)) firstTabStop = child.get();
  }
  r3win32::PushDialog(dialog);

  dialogProc(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(firstTabStop), initParam);
  while (!dialog->ended) r3win32::TakeNextStep(dialog);
  dialogProc(dialog, WM_DESTROY, 0, 0);

  r3win32::GetState().dialogs.push_back(Snapshot(dialog));
  r3win32::PopDialog(dialog);
  for (auto& child : dialog->children) r3win32::Unregister(child.get());
  r3win32::Unregister(dialog);
  return dialog->result;
}

BOOL WINAPI EndDialog(HWND dialog, INT_PTR result) {
  if (r3win32::Check(dialog) == nullptr || dialog->kind != HWND__::Kind::kDialog) return FALSE;
  dialog->ended = true;
  dialog->result = result;
  return TRUE;
}
