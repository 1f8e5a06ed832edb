// The registry of logged-on connections: what each logon used (server, option
// text, user, password) and its RFC handle, newest first. It exists once per
// process; every read or change must hold the driver lock (DriverLockGuard),
// and nothing here takes it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include <rfc_api.h>

#include "frame/driver_heap.h"

namespace r3 {

// One logged-on connection. The texts have room for the longest text a logon
// can produce, so that the connect information hands them back whole.
struct RegistryEntry {
  static constexpr std::size_t kTextSize = 256;

  char serverName[kTextSize] = {};
  char options[kTextSize] = {};
  char userId[kTextSize] = {};
  char password[kTextSize] = {};
  std::int32_t tag = 0;  // 0 at logon; set by the connect-information export
  RFC_HANDLE rfcHandle = RFC_HANDLE_NULL;
  // The connection the entry belongs to, so that it is found again even when
  // its link was reopened or lost (several connections may then hold
  // handle 0). Null for entries made without one.
  const void* owner = nullptr;

  // Copies text into one of the entry's text fields, cut to fit, NUL-ended.
  static void SetText(char (&field)[kTextSize], std::string_view text) noexcept;
};

// A circular doubly linked list with a sentinel node and an element count.
class ConnectionRegistry {
 public:
  // Allocates the sentinel; throws std::bad_alloc when the heap refuses.
  ConnectionRegistry();
  // Frees every element and then the sentinel; the RFC links are not closed.
  ~ConnectionRegistry();
  ConnectionRegistry(const ConnectionRegistry&) = delete;
  ConnectionRegistry& operator=(const ConnectionRegistry&) = delete;

  // Adds a copy of entry in front of all others. Returns false, changing
  // nothing, when the heap refuses.
  bool InsertFront(const RegistryEntry& entry) noexcept;

  // Removes the first (newest) entry whose RFC handle is rfcHandle, wiping
  // its password. False when there is none.
  bool RemoveByRfcHandle(RFC_HANDLE rfcHandle) noexcept;

  // The first entry, newest first, whose tag is tag; null when none has it.
  RegistryEntry* FindByTag(std::int32_t tag) noexcept;

  // The newest entry; null when the registry is empty.
  RegistryEntry* Newest() noexcept;

  // The entry at position index, newest first; null past the end.
  const RegistryEntry* At(std::size_t index) const noexcept;

  // Gives the first entry holding oldHandle the handle newHandle, for a
  // connection whose RFC link was reopened. False when none holds oldHandle.
  bool ReplaceRfcHandle(RFC_HANDLE oldHandle, RFC_HANDLE newHandle) noexcept;

  // The entry of the connection owner; null when it has none.
  RegistryEntry* FindByOwner(const void* owner) noexcept;

  // Removes the entry of the connection owner, wiping its password. False
  // when there is none.
  bool RemoveByOwner(const void* owner) noexcept;

  // Removes every entry, wiping the passwords.
  void Clear() noexcept;

  std::size_t Count() const noexcept { return count_; }

 private:
  struct Node;
  void Unlink(Node* node) noexcept;

  Node* sentinel_;
  std::size_t count_ = 0;
};

// The process's registry, created empty the first time it is asked for.
ConnectionRegistry& Registry();

}  // namespace r3
