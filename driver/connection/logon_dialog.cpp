// The dialog procedure of the logon dialog and the state it edits. Every
// update of an edit is checked against the field's rule; a refused text
// beeps and puts the last accepted text back.
#include "connection/logon_dialog.h"

#include <cstring>

#include "connection/logon_parameters.h"
#include "connection/secret.h"
#include "resources/resource_ids.h"

namespace r3 {
namespace {

constexpr int kFieldCount = 7;
constexpr int kPasswordField = 5;

struct FieldRule {
  int controlId;
  int typedLimit;   // longest text a user may type
  int storedLimit;  // longest text the caller's buffer takes
  bool digitsOnly;
  const char* fallback;  // shown when the caller's text is null or empty
};

// In the order of the dialog's edits: destination, host name, system
// number, client, user ID, password, language. A caller's password may be
// longer than what can be typed; it is kept whole unless the user edits it.
constexpr FieldRule kRules[kFieldCount] = {
    {IDC_LOGON_DESTINATION, kSystemNameLimit, kSystemNameLimit, false, ""},
    {IDC_LOGON_HOST, kHostNameLimit, kHostNameLimit, false, ""},
    {IDC_LOGON_SYSTEM_NUMBER, 2, 2, true, "00"},
    {IDC_LOGON_CLIENT, kClientLimit, kClientLimit, true, "000"},
    {IDC_LOGON_USER, kUserIdLimit, kUserIdLimit, false, ""},
    {IDC_LOGON_PASSWORD, kDialogPasswordLimit, kRfcPasswordLimit, false, ""},
    {IDC_LOGON_LANGUAGE, kLanguageLimit, kLanguageLimit, false, "E"},
};

// One instance while the dialog is open.
struct LogonDialogState {
  HINSTANCE module = nullptr;
  HWND dialog = nullptr;
  HWND okButton = nullptr;
  HWND edits[kFieldCount] = {};
  char texts[kFieldCount][kHostNameLimit + 1] = {};
  bool writingEdit = false;  // the procedure itself is setting an edit's text
};

LogonDialogState* activeDialog = nullptr;

int FieldOfControl(int controlId) {
  for (int i = 0; i < kFieldCount; ++i) {
    if (kRules[i].controlId == controlId) return i;
  }
  return -1;
}

bool Accepts(const FieldRule& rule, const char* text, int length, int limit) {
  if (length > limit) return false;
  if (rule.digitsOnly) {
    for (int i = 0; i < length; ++i) {
      if (text[i] < '0' || text[i] > '9') return false;
    }
  }
  return true;
}

void SetEdit(LogonDialogState& state, int field) {
  state.writingEdit = true;
  SetWindowTextA(state.edits[field], state.texts[field]);
  state.writingEdit = false;
}

// OK is usable only while every edit holds at least one character.
void UpdateOkButton(LogonDialogState& state) {
  bool allFilled = true;
  for (HWND edit : state.edits) {
    if (GetWindowTextLengthA(edit) <= 0) allFilled = false;
  }
  EnableWindow(state.okButton, allFilled ? TRUE : FALSE);
}

bool AllEmpty(LogonDialogState& state) {
  for (HWND edit : state.edits) {
    if (GetWindowTextLengthA(edit) > 0) return false;
  }
  return true;
}

void CheckEdit(LogonDialogState& state, int field) {
  const FieldRule& rule = kRules[field];
  int length = GetWindowTextLengthA(state.edits[field]);
  char text[kHostNameLimit + 2] = {};
  SecretWipeGuard wipe(text, sizeof text);
  // A given text may be longer than can be typed (a caller's password):
  // shortening it is always allowed, only growing past the limit is not.
  int current = static_cast<int>(std::strlen(state.texts[field]));
  int limit = current > rule.typedLimit ? current : rule.typedLimit;
  bool accepted = length >= 0 && length <= limit;
  if (accepted) {
    GetWindowTextA(state.edits[field], text, sizeof text);
    accepted = Accepts(rule, text, static_cast<int>(std::strlen(text)), limit);
  }
  if (accepted) {
    CopyField(state.texts[field], text, rule.storedLimit);
    return;
  }
  MessageBeep(0xFFFFFFFF);
  SetEdit(state, field);
}

INT_PTR CALLBACK LogonDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    activeDialog = reinterpret_cast<LogonDialogState*>(lParam);
    if (activeDialog == nullptr) return TRUE;
    LogonDialogState& state = *activeDialog;
    state.dialog = dialog;
    state.okButton = GetDlgItem(dialog, IDOK);
    for (int i = 0; i < kFieldCount; ++i) {
      state.edits[i] = GetDlgItem(dialog, kRules[i].controlId);
      SetEdit(state, i);
    }
    UpdateOkButton(state);
    return TRUE;
  }
  if (message != WM_COMMAND || activeDialog == nullptr) return FALSE;
  LogonDialogState& state = *activeDialog;
  int controlId = LOWORD(wParam);
  int code = HIWORD(wParam);
  UpdateOkButton(state);
  int field = FieldOfControl(controlId);
  if (field >= 0 && code == EN_UPDATE && !state.writingEdit) {
    CheckEdit(state, field);
    UpdateOkButton(state);
    return TRUE;
  }
  if (controlId == IDOK && field < 0) {
    if (!AllEmpty(state)) EndDialog(dialog, 1);
    return TRUE;
  }
  if (controlId == IDCANCEL) {
    EndDialog(dialog, 2);
    return TRUE;
  }
  return FALSE;
}

}  // namespace

int RunLogonDialog(HINSTANCE module, char* destination, char* hostName, char* systemNumber,
                   char* client, char* userId, char* password, char* language,
                   int* cancelled) noexcept {
  int cancelFlag = 0;
  if (cancelled == nullptr) cancelled = &cancelFlag;
  *cancelled = 0;
  char* buffers[kFieldCount] = {destination, hostName, systemNumber, client,
                                userId,      password, language};
  LogonDialogState state;
  SecretWipeGuard wipe(state.texts[kPasswordField], sizeof state.texts[kPasswordField]);
  state.module = module;
  for (int i = 0; i < kFieldCount; ++i) {
    const char* text = buffers[i];
    if (text == nullptr || text[0] == '\0') text = kRules[i].fallback;
    CopyField(state.texts[i], text, kRules[i].storedLimit);
  }
  INT_PTR result = DialogBoxParamA(module, MAKEINTRESOURCEA(IDD_LOGON), GetActiveWindow(),
                                   &LogonDialogProc, reinterpret_cast<LPARAM>(&state));
  activeDialog = nullptr;
  if (result != 1) {
    *cancelled = 1;
    return 0;
  }
  for (int i = 0; i < kFieldCount; ++i) {
    if (buffers[i] != nullptr) CopyField(buffers[i], state.texts[i], kRules[i].storedLimit);
  }
  return 1;
}

}  // namespace r3
