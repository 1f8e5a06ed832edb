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

// The dialog's state, one per process as the dialog is modal. Every copy of
// a typed password the dialog makes lives here, so that it is plain to see
// that none outlives the dialog: the accepted text is wiped when the dialog
// ends, the text just read from an edit when its check is done.
struct LogonDialogState {
  HINSTANCE module = nullptr;
  HWND dialog = nullptr;
  HWND okButton = nullptr;
  HWND edits[kFieldCount] = {};
  char texts[kFieldCount][kHostNameLimit + 1] = {};
  char typed[kHostNameLimit + 2] = {};  // an edit's text while it is checked
  bool writingEdit = false;  // the procedure itself is setting an edit's text
};

LogonDialogState dialogState;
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
  SecretWipeGuard wipe(state.typed, sizeof state.typed);
  // A given text may be longer than can be typed (a caller's password):
  // shortening it is always allowed, only growing past the limit is not.
  int current = static_cast<int>(std::strlen(state.texts[field]));
  int limit = current > rule.typedLimit ? current : rule.typedLimit;
  bool accepted = length >= 0 && length <= limit;
  if (accepted) {
    GetWindowTextA(state.edits[field], state.typed, sizeof state.typed);
    accepted = Accepts(rule, state.typed, static_cast<int>(std::strlen(state.typed)), limit);
  }
  if (accepted) {
    CopyField(state.texts[field], state.typed, rule.storedLimit);
    return;
  }
  MessageBeep(0xFFFFFFFF);
  // Putting the text back would leave the caret at its start, and the next
  // characters typed would go in front; it goes back to where it stood
  // before the refused change.
  DWORD caretAfter = 0;
  SendMessageA(state.edits[field], EM_GETSEL, 0, reinterpret_cast<LPARAM>(&caretAfter));
  int grown = length - current;
  int caret = static_cast<int>(caretAfter) - (grown > 0 ? grown : 0);
  caret = caret < 0 ? 0 : (caret > current ? current : caret);
  SetEdit(state, field);
  SendMessageA(state.edits[field], EM_SETSEL, static_cast<WPARAM>(caret), caret);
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

bool RunLogonDialog(HINSTANCE module, char* destination, char* hostName, char* systemNumber,
                    char* client, char* userId, char* password, char* language,
                    int* cancelled) noexcept {
  int cancelFlag = 0;
  if (cancelled == nullptr) cancelled = &cancelFlag;
  *cancelled = 0;
  char* buffers[kFieldCount] = {destination, hostName, systemNumber, client,
                                userId,      password, language};
  LogonDialogState& state = dialogState;
  state = LogonDialogState{};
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
    return false;
  }
  for (int i = 0; i < kFieldCount; ++i) {
    if (buffers[i] != nullptr) CopyField(buffers[i], state.texts[i], kRules[i].storedLimit);
  }
  return true;
}

const unsigned char* connection_testing::LogonDialogStateBytes(std::size_t& size) noexcept {
  size = sizeof dialogState;
  return reinterpret_cast<const unsigned char*>(&dialogState);
}

}  // namespace r3
