// OpenRfcConnection and CloseRfcConnection: the RFC option block, the
// logon dialog, the check call and the error box of a failed logon.
#include "connection/rfc_connection.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

#include "connection/logon_dialog.h"
#include "connection/option_text.h"
#include "connection/secret.h"
#include "frame/driver_heap.h"
#include "frame/export_guard.h"
#include "frame/process_state.h"
#include "interface/result_codes.h"

namespace r3 {
namespace {

// What RfcOpen reads: one block per process, filled anew before every open.
// Its password field is wiped as soon as RfcOpen returns. Filling, opening
// and wiping happen under RfcOptionBlockGuard.
struct RfcOptionBlock {
  RFC_OPTIONS options;
  RFC_CONNOPT_R3 connection;
  char destination[4];
  char client[4];
  char user[13];
  char password[kRfcPasswordLimit + 1];
  char language[2];
  char hostName[84];
};
RfcOptionBlock optionBlock;

// The working copies of one attempt; the dialog may change them.
struct LogonValues {
  char destination[kSystemNameLimit + 1];
  char hostName[kHostNameLimit + 1];
  char systemNumber[3];
  char client[kClientLimit + 1];
  char userId[kUserIdLimit + 1];
  char password[kRfcPasswordLimit + 1];
  char language[kLanguageLimit + 1];
};

void TakeValues(const LogonParameters& logon, LogonValues& values) {
  CopyField(values.destination, logon.systemName, kSystemNameLimit);
  CopyField(values.hostName, logon.hostName, kHostNameLimit);
  // Two digits: the number modulo 100; a negative number has no such text
  // and is offered as 00.
  int number = logon.systemNumber < 0 ? 0 : logon.systemNumber % 100;
  values.systemNumber[0] = static_cast<char>('0' + number / 10);
  values.systemNumber[1] = static_cast<char>('0' + number % 10);
  values.systemNumber[2] = '\0';
  CopyField(values.client, logon.client, kClientLimit);
  CopyField(values.userId, logon.userId, kUserIdLimit);
  CopyField(values.password, logon.password, kRfcPasswordLimit);
  CopyField(values.language, logon.language, kLanguageLimit);
}

void FillOptionBlock(const LogonValues& values, int rfcMode) {
  RfcOptionBlock& block = optionBlock;
  WipeSecret(&block, sizeof block);
  CopyField(block.destination, values.destination, sizeof block.destination - 1);
  CopyField(block.client, values.client, sizeof block.client - 1);
  CopyField(block.user, values.userId, sizeof block.user - 1);
  CopyField(block.password, values.password, sizeof block.password - 1);
  CopyField(block.language, values.language, sizeof block.language - 1);
  CopyField(block.hostName, values.hostName, sizeof block.hostName - 1);
  block.connection.hostname = values.hostName[0] != '\0' ? block.hostName : nullptr;
  if (values.systemNumber[0] != '\0') block.connection.sysnr = ParseDecimal(values.systemNumber);
  block.connection.gateway_host = nullptr;
  block.connection.gateway_service = nullptr;
  block.options.destination = block.destination;
  block.options.mode = rfcMode;
  block.options.connopt = &block.connection;
  block.options.client = block.client;
  block.options.user = block.user;
  block.options.password = block.password;
  block.options.language = block.language;
  block.options.trace = 0;
}

// Copies the values of the attempt back; the password has been copied
// already (newPassword), so nothing here can fail.
void StoreValues(LogonParameters& logon, const LogonValues& values, char* newPassword,
                 bool passwordChanged) {
  CopyField(logon.systemName, values.destination, kSystemNameLimit);
  CopyField(logon.hostName, values.hostName, kHostNameLimit);
  logon.systemNumber = values.systemNumber[0] != '\0' ? ParseDecimal(values.systemNumber) : 0;
  CopyField(logon.client, values.client, kClientLimit);
  CopyField(logon.language, values.language, kLanguageLimit);
  CopyField(logon.userId, values.userId, kUserIdLimit);
  logon.trace = 0;
  if (passwordChanged) {
    ReleaseSecretText(logon.password);
    logon.password = newPassword;
  }
}

void WriteError(char* errorText, const char* message) {
  if (errorText != nullptr) {
    std::snprintf(errorText, kErrorTextSize, "R/3 error:\nUnable to logon to SAP server\n%s", message);
  }
}

enum class Attempt { Open, Failed, OutOfMemory };

// One attempt with the values in `values`: open, store what was used, check.
Attempt TryOpen(LogonParameters& logon, LogonValues& values, char* errorText, RFC_HANDLE& handle) {
  WaitCursor cursor;
  const char* oldPassword = logon.password == nullptr ? "" : logon.password;
  bool passwordChanged = std::strcmp(oldPassword, values.password) != 0;
  char* newPassword = nullptr;
  if (passwordChanged && values.password[0] != '\0') {
    newPassword = HeapCopyText(values.password);
    if (newPassword == nullptr) {
      WriteError(errorText, "Not enough memory for the logon.");
      return Attempt::OutOfMemory;
    }
  }
  {
    RfcOptionBlockGuard blockLock;
    FillOptionBlock(values, logon.rfcMode);
    handle = RfcOpen(&optionBlock.options);
    WipeSecret(optionBlock.password, sizeof optionBlock.password);
  }
  StoreValues(logon, values, newPassword, passwordChanged);

  int rc = RFC_SYS_EXCEPTION;
  if (handle != RFC_HANDLE_NULL) {
    RFC_PARAMETER noParameters[1] = {};
    RFC_TABLE noTables[1] = {};
    char* exception = nullptr;
    rc = RfcCallReceive(handle, "RFCPING", noParameters, noParameters, noTables, &exception);
  }
  if (rc == RFC_OK || rc == RFC_EXCEPTION) return Attempt::Open;
  if (handle != RFC_HANDLE_NULL) RfcClose(handle);
  handle = RFC_HANDLE_NULL;
  FormatRfcError(errorText, "Unable to logon to SAP server");
  return Attempt::Failed;
}

}  // namespace

RFC_HANDLE OpenRfcConnection(LogonParameters& logon, char* errorText, int noDialog,
                             int* cancelled, bool* outOfMemory) noexcept {
  int cancelFlag = 0;
  if (cancelled == nullptr) cancelled = &cancelFlag;
  char ownText[kErrorTextSize];
  if (errorText == nullptr) errorText = ownText;
  *cancelled = 0;
  if (outOfMemory != nullptr) *outOfMemory = false;
  // A password the option block cannot hold is never cut: without dialog the
  // logon fails; with one it fails like a wrong password, and the dialog
  // offers an empty password field for a shorter one.
  bool passwordTooLong =
      logon.password != nullptr && std::strlen(logon.password) > kRfcPasswordLimit;
  for (;;) {
    LogonValues values;
    SecretWipeGuard wipe(&values, sizeof values);
    TakeValues(logon, values);
    if (passwordTooLong) {
      char message[80];
      std::snprintf(message, sizeof message, "The password is longer than %d characters.",
                    kRfcPasswordLimit);
      WriteError(errorText, message);
      if (noDialog != 0) return RFC_HANDLE_NULL;
      MessageBoxA(nullptr, errorText, "Logon error", MB_ICONEXCLAMATION | MB_OK);
      values.password[0] = '\0';
      passwordTooLong = false;
    }
    if (noDialog == 0 &&
        !RunLogonDialog(DriverModule(), values.destination, values.hostName, values.systemNumber,
                        values.client, values.userId, values.password, values.language, cancelled)) {
      *cancelled = 1;
      return RFC_HANDLE_NULL;
    }
    RFC_HANDLE handle = RFC_HANDLE_NULL;
    Attempt attempt = TryOpen(logon, values, errorText, handle);
    if (attempt == Attempt::Open) return handle;
    if (attempt == Attempt::OutOfMemory) {
      if (outOfMemory != nullptr) *outOfMemory = true;
      return RFC_HANDLE_NULL;
    }
    if (noDialog != 0) return RFC_HANDLE_NULL;
    MessageBoxA(nullptr, errorText, "Logon error", MB_ICONEXCLAMATION | MB_OK);
  }
}

int CloseRfcConnection(RFC_HANDLE handle) noexcept {
  RfcClose(handle);
  return 1;
}

const unsigned char* connection_testing::RfcOptionBlockBytes(std::size_t& size) noexcept {
  size = sizeof optionBlock;
  return reinterpret_cast<const unsigned char*>(&optionBlock);
}

}  // namespace r3
