// LogOn and LogOff.
#include "connection/logon.h"

#include <cstdio>
#include <cstring>

#include "connection/connection_registry.h"
#include "connection/option_text.h"
#include "connection/rfc_connection.h"
#include "connection/secret.h"
#include "frame/copy_cut.h"
#include "frame/process_state.h"
#include "interface/exports.h"

namespace r3 {
namespace {

constexpr const char* kNoMemoryText = "Not enough memory for the logon.";

void WriteError(char* errorText, const char* message) {
  if (errorText != nullptr) {
    std::snprintf(errorText, kErrorTextSize, "R/3 error:\nUnable to logon to SAP server\n%s", message);
  }
}

// The texts a successful logon writes back into the logon record and keeps
// in its registry entry.
struct UsedTexts {
  char options[kOptionTextLimit + 1];
  const char* serverName;
  bool hostNameUsed;  // the server name is the host name of the logon
  const char* userId;
  const char* password;
};

UsedTexts TextsUsed(const ServerLogonRecord& record, const SapConnection& connection,
                    char (&serverName)[sizeof record.serverName + 1]) {
  UsedTexts used;
  BuildOptionText(connection.logon, used.options, sizeof used.options);
  used.hostNameUsed = connection.logon.hostName[0] != '\0';
  if (used.hostNameUsed) {
    used.serverName = connection.logon.hostName;
  } else {
    CopyCut(serverName, record.serverName, sizeof record.serverName);
    used.serverName = serverName;
  }
  used.userId = connection.logon.userId;
  used.password = connection.logon.password == nullptr ? "" : connection.logon.password;
  return used;
}

// Adds the connection's entry in front of the registry; false when the heap
// refuses.
bool Register(const UsedTexts& used, SapConnection& connection) {
  RegistryEntry entry;
  SecretWipeGuard wipe(entry.password, sizeof entry.password);
  RegistryEntry::SetText(entry.serverName, used.serverName);
  RegistryEntry::SetText(entry.options, used.options);
  RegistryEntry::SetText(entry.userId, used.userId);
  RegistryEntry::SetText(entry.password, used.password);
  entry.tag = 0;
  entry.rfcHandle = connection.rfcHandle;
  entry.owner = &connection;
  try {
    DriverLockGuard lock;
    return Registry().InsertFront(entry);
  } catch (...) {
    return false;
  }
}

// Puts the values used into the record and, when the dialog changed the
// password, the new one into the caller's buffer: never more than a typed
// password and its NUL, since the buffer's size is unknown, and nothing when
// the password is the caller's own, which may be longer than that.
void WriteBack(ServerLogonRecord& record, const UsedTexts& used, char* password) {
  CopyCut(record.options, used.options);
  if (used.hostNameUsed) CopyCut(record.serverName, used.serverName);
  CopyCut(record.serverKind, "SAP R/3");
  CopyCut(record.userId, used.userId);
  record.clearedWord1 = 0;
  record.clearedWord2 = 0;
  if (password != nullptr && std::strcmp(password, used.password) != 0) {
    CopyCut(password, kDialogPasswordLimit + 1, used.password);
  }
}

}  // namespace

Result LogOn(ServerLogonRecord* record, SapConnection** connection, char* password,
             std::int16_t noDialog, const ExtendableLogonOptions* options,
             char* errorText) noexcept {
  if (record == nullptr || connection == nullptr) return kInvalidArgument;
  *connection = nullptr;
  int promptMode = noDialog != 0 ? 0 : 1;
  if (options != nullptr && options->size >= 8) {
    promptMode = options->promptMode;
    if (promptMode > 2) return kInvalidArgument;
  }

  SapConnection* made = NewSapConnection();
  if (made == nullptr) {
    WriteError(errorText, kNoMemoryText);
    return kOutOfMemory;
  }
  made->silent = noDialog;
  CopyCut(made->logon.hostName, record->serverName, sizeof record->serverName);
  CopyCut(made->logon.userId, record->userId, sizeof record->userId);
  char optionText[sizeof record->options + 1];
  CopyCut(optionText, record->options, sizeof record->options);
  ParseLogonOptions(optionText, made->logon);
  if (!SetLogonPassword(made->logon, password)) {
    WriteError(errorText, kNoMemoryText);
    DeleteSapConnection(made);
    return kOutOfMemory;
  }

  int cancelled = 0;
  bool outOfMemory = false;
  made->rfcHandle = OpenRfcConnection(made->logon, errorText, promptMode == 0 ? 1 : 0,
                                      &cancelled, &outOfMemory);
  if (cancelled != 0 || made->rfcHandle == RFC_HANDLE_NULL) {
    if (made->rfcHandle != RFC_HANDLE_NULL) CloseRfcConnection(made->rfcHandle);
    DeleteSapConnection(made);
    if (cancelled != 0) return kCancelled;
    return outOfMemory ? kOutOfMemory : kLogonFailed;
  }

  // The caller's record and password change only once the logon stands.
  char serverName[sizeof record->serverName + 1];
  UsedTexts used = TextsUsed(*record, *made, serverName);
  if (!Register(used, *made)) {
    WriteError(errorText, kNoMemoryText);
    CloseRfcConnection(made->rfcHandle);
    DeleteSapConnection(made);
    return kOutOfMemory;
  }
  WriteBack(*record, used, password);
  *connection = made;
  return kOk;
}

Result LogOff(SapConnection* connection) noexcept {
  if (connection == nullptr) return kOk;
  try {
    DriverLockGuard lock;
    // A handle without an entry is no connection of ours (or one already
    // logged off): it is not touched.
    if (!Registry().RemoveByOwner(connection)) return kOk;
  } catch (...) {
    return kOk;
  }
  if (connection->rfcHandle != RFC_HANDLE_NULL) CloseRfcConnection(connection->rfcHandle);
  DeleteSapConnection(connection);
  return kOk;
}

}  // namespace r3
