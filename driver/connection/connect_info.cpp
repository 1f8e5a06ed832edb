// SQLFetchSAPConnectInfo: hands out the logon values and the live RFC handle
// of a logged-on connection, chosen by a tag of the caller's.
#include <cstring>

#include "connection/connection_registry.h"
#include "frame/export_guard.h"
#include "frame/process_state.h"
#include "interface/exports.h"

namespace {

// Writes text's length into *length and, when buffer is big enough for the
// text and its NUL, the text into buffer.
void HandOut(const char* text, char* buffer, std::uint32_t* length) {
  std::size_t size = std::strlen(text);
  if (length == nullptr) return;
  if (buffer != nullptr && *length > size) std::memcpy(buffer, text, size + 1);
  *length = static_cast<std::uint32_t>(size);
}

}  // namespace

R3_EXPORT(SQLFetchSAPConnectInfo)(std::int32_t tag, char* serverName,
                                  std::uint32_t* serverNameLength, char* options,
                                  std::uint32_t* optionsLength, char* userId,
                                  std::uint32_t* userIdLength, char* password,
                                  std::uint32_t* passwordLength, std::uint32_t* rfcHandle) {
  return r3::RunExport([&]() -> std::int32_t {
    r3::DriverLockGuard lock;
    r3::ConnectionRegistry& registry = r3::Registry();
    r3::RegistryEntry* entry = registry.FindByTag(tag);
    if (entry == nullptr) entry = registry.Newest();
    if (entry == nullptr) {
      if (rfcHandle != nullptr) *rfcHandle = 0;
      return r3::kLogonFailed;
    }
    entry->tag = tag;
    HandOut(entry->serverName, serverName, serverNameLength);
    HandOut(entry->options, options, optionsLength);
    HandOut(entry->userId, userId, userIdLength);
    HandOut(entry->password, password, passwordLength);
    if (rfcHandle != nullptr) *rfcHandle = entry->rfcHandle;
    return r3::kOk;
  });
}
