// The connection registry's list: a sentinel node that links to itself when
// the list is empty, entries inserted right after it, so newest first.
#include "connection/connection_registry.h"

#include <cstring>

#include "frame/copy_cut.h"
#include "frame/process_state.h"

namespace r3 {
namespace {

// Overwrites a password so that it does not stay behind in freed memory.
void Wipe(char* block, std::size_t size) noexcept {
  volatile char* bytes = block;
  for (std::size_t i = 0; i < size; ++i) bytes[i] = 0;
}

}  // namespace

struct ConnectionRegistry::Node {
  Node* previous;
  Node* next;
  RegistryEntry entry;
};

void RegistryEntry::SetText(char (&field)[kTextSize], std::string_view text) noexcept {
  CopyCut(field, text.data(), text.size());
}

ConnectionRegistry::ConnectionRegistry() {
  sentinel_ = HeapNew<Node>();
  if (sentinel_ == nullptr) throw std::bad_alloc();
  sentinel_->previous = sentinel_;
  sentinel_->next = sentinel_;
}

ConnectionRegistry::~ConnectionRegistry() {
  Clear();
  HeapDelete(sentinel_);
}

bool ConnectionRegistry::InsertFront(const RegistryEntry& entry) noexcept {
  Node* node = HeapNew<Node>();
  if (node == nullptr) return false;
  node->entry = entry;
  node->previous = sentinel_;
  node->next = sentinel_->next;
  sentinel_->next->previous = node;
  sentinel_->next = node;
  ++count_;
  return true;
}

void ConnectionRegistry::Unlink(Node* node) noexcept {
  node->previous->next = node->next;
  node->next->previous = node->previous;
  --count_;
  Wipe(node->entry.password, sizeof node->entry.password);
  HeapDelete(node);
}

bool ConnectionRegistry::RemoveByRfcHandle(RFC_HANDLE rfcHandle) noexcept {
  for (Node* node = sentinel_->next; node != sentinel_; node = node->next) {
    if (node->entry.rfcHandle == rfcHandle) {
      Unlink(node);
      return true;
    }
  }
  return false;
}

RegistryEntry* ConnectionRegistry::FindByTag(std::int32_t tag) noexcept {
  for (Node* node = sentinel_->next; node != sentinel_; node = node->next) {
    if (node->entry.tag == tag) return &node->entry;
  }
  return nullptr;
}

RegistryEntry* ConnectionRegistry::Newest() noexcept {
  return count_ == 0 ? nullptr : &sentinel_->next->entry;
}

const RegistryEntry* ConnectionRegistry::At(std::size_t index) const noexcept {
  const Node* node = sentinel_->next;
  for (; node != sentinel_ && index > 0; --index) node = node->next;
  return node == sentinel_ ? nullptr : &node->entry;
}

bool ConnectionRegistry::ReplaceRfcHandle(RFC_HANDLE oldHandle, RFC_HANDLE newHandle) noexcept {
  for (Node* node = sentinel_->next; node != sentinel_; node = node->next) {
    if (node->entry.rfcHandle == oldHandle) {
      node->entry.rfcHandle = newHandle;
      return true;
    }
  }
  return false;
}

RegistryEntry* ConnectionRegistry::FindByOwner(const void* owner) noexcept {
  if (owner == nullptr) return nullptr;
  for (Node* node = sentinel_->next; node != sentinel_; node = node->next) {
    if (node->entry.owner == owner) return &node->entry;
  }
  return nullptr;
}

bool ConnectionRegistry::RemoveByOwner(const void* owner) noexcept {
  if (owner == nullptr) return false;
  for (Node* node = sentinel_->next; node != sentinel_; node = node->next) {
    if (node->entry.owner == owner) {
      Unlink(node);
      return true;
    }
  }
  return false;
}

void ConnectionRegistry::Clear() noexcept {
  while (sentinel_->next != sentinel_) Unlink(sentinel_->next);
}

ConnectionRegistry& Registry() {
  static ConnectionRegistry registry;
  return registry;
}

// The registry is the one process-wide state of the subsystems: a process
// attach starts it empty.
void ResetSubsystemState() noexcept { Registry().Clear(); }

}  // namespace r3
