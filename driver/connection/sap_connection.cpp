// Making, releasing and relinking SapConnection records.
#include "connection/sap_connection.h"

#include "connection/connection_registry.h"
#include "frame/process_state.h"

namespace r3 {

SapConnection* NewSapConnection() noexcept {
  SapConnection* connection = new (std::nothrow) SapConnection;
  if (connection != nullptr) InitLogonParameters(connection->logon);
  return connection;
}

void DeleteSapConnection(SapConnection* connection) noexcept {
  if (connection == nullptr) return;
  ReleaseLogonPassword(connection->logon);
  delete connection;
}

bool IsLoggedOn(const SapConnection* connection) noexcept {
  if (connection == nullptr) return false;
  try {
    DriverLockGuard lock;
    return Registry().FindByOwner(connection) != nullptr;
  } catch (...) {
    return false;  // no registry, so no connection
  }
}

void ReplaceRfcHandle(SapConnection& connection, RFC_HANDLE handle) noexcept {
  connection.rfcHandle = handle;
  try {
    DriverLockGuard lock;
    RegistryEntry* entry = Registry().FindByOwner(&connection);
    if (entry != nullptr) entry->rfcHandle = handle;
  } catch (...) {
    // The registry could not even be made, so there is no entry to update.
  }
}

}  // namespace r3
