// LogOn and LogOff.
#include "connection/logon.h"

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

// Puts the values used into the record and, when the dialog changed the
// password, the new one into the caller's buffer: never more than a typed
// password and its NUL, since the buffer's size is unknown.
void WriteBack(ServerLogonRecord& record, const SapConnection& connection, char* password) {
  char options[kOptionTextLimit + 1];
  BuildOptionText(connection.logon, options, sizeof options);
  CopyCut(record.options, options);
  if (connection.logon.hostName[0] != '\0') CopyCut(record.serverName, connection.logon.hostName);
  CopyCut(record.serverKind, "SAP R/3");
  CopyCut(record.userId, connection.logon.userId);
  record.clearedWord1 = 0;
  record.clearedWord2 = 0;
  const char* used = connection.logon.password == nullptr ? "" : connection.logon.password;
  if (password != nullptr && std::strcmp(password, used) != 0) {
    CopyCut(password, kDialogPasswordLimit + 1, used);
  }
}

// Adds the connection's entry in front of the registry; false when the heap
// refuses.
bool Register(const ServerLogonRecord& record, SapConnection& connection) {
  RegistryEntry entry;
  SecretWipeGuard wipe(entry.password, sizeof entry.password);
  RegistryEntry::SetText(entry.serverName, {record.serverName, strnlen(record.serverName, sizeof record.serverName)});
  RegistryEntry::SetText(entry.options, {record.options, strnlen(record.options, sizeof record.options)});
  RegistryEntry::SetText(entry.userId, {record.userId, strnlen(record.userId, sizeof record.userId)});
  if (connection.logon.password != nullptr) RegistryEntry::SetText(entry.password, connection.logon.password);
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
  if (made == nullptr) return kOutOfMemory;
  made->silent = noDialog;
  CopyCut(made->logon.hostName, record->serverName, sizeof record->serverName);
  CopyCut(made->logon.userId, record->userId, sizeof record->userId);
  char optionText[sizeof record->options + 1];
  CopyCut(optionText, record->options, sizeof record->options);
  ParseLogonOptions(optionText, made->logon);
  if (!SetLogonPassword(made->logon, password)) {
    DeleteSapConnection(made);
    return kOutOfMemory;
  }

  int cancelled = 0;
  made->rfcHandle = OpenRfcConnection(made->logon, errorText, promptMode == 0 ? 1 : 0, &cancelled);
  if (cancelled != 0 || made->rfcHandle == RFC_HANDLE_NULL) {
    if (made->rfcHandle != RFC_HANDLE_NULL) CloseRfcConnection(made->rfcHandle);
    DeleteSapConnection(made);
    return cancelled != 0 ? kCancelled : kLogonFailed;
  }

  WriteBack(*record, *made, password);
  if (!Register(*record, *made)) {
    CloseRfcConnection(made->rfcHandle);
    DeleteSapConnection(made);
    return kOutOfMemory;
  }
  *connection = made;
  return kOk;
}

Result LogOff(SapConnection* connection) noexcept {
  if (connection == nullptr) return kOk;
  try {
    DriverLockGuard lock;
    Registry().RemoveByOwner(connection);
  } catch (...) {
    // No registry means no entry to remove.
  }
  if (connection->rfcHandle != RFC_HANDLE_NULL) CloseRfcConnection(connection->rfcHandle);
  DeleteSapConnection(connection);
  return kOk;
}

}  // namespace r3
