// The driver's own heap.
//
// Every allocation the driver makes goes through this heap: the blocks it
// hands to the report engine, its own objects (HeapObject), and the storage
// of its containers (HeapAllocator). One place to allocate gives one place to
// fail: a test can make the Nth allocation from now fail and then check that
// the export answers kOutOfMemory and leaks nothing.
#pragma once

#include <cstddef>
#include <limits>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace r3 {

// Allocates size bytes; returns null when the heap refuses. Never throws.
void* HeapAllocate(std::size_t size) noexcept;

// Allocates size bytes filled with zeros; null when the heap refuses.
void* HeapAllocateZeroed(std::size_t size) noexcept;

// Releases a block of HeapAllocate; null is ignored.
void HeapRelease(void* block) noexcept;

// Copies a NUL-terminated text into a new heap block; null on failure or for
// a null text.
char* HeapCopyText(const char* text) noexcept;

// Standard-library allocator over the driver heap. It throws std::bad_alloc
// when the heap refuses, which the export layer turns into kOutOfMemory.
template <class T>
struct HeapAllocator {
  using value_type = T;
  HeapAllocator() noexcept = default;
  template <class U>
  HeapAllocator(const HeapAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) {
    if (n > std::numeric_limits<std::size_t>::max() / sizeof(T)) throw std::bad_alloc();
    void* p = HeapAllocate(n * sizeof(T));
    if (p == nullptr) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, std::size_t) noexcept { HeapRelease(p); }

  template <class U>
  bool operator==(const HeapAllocator<U>&) const noexcept { return true; }
};

using HeapString = std::basic_string<char, std::char_traits<char>, HeapAllocator<char>>;
template <class T>
using HeapVector = std::vector<T, HeapAllocator<T>>;

// Base of the driver's own classes: new and delete of a HeapObject use the
// driver heap. Plain new throws std::bad_alloc on refusal; new (std::nothrow)
// returns null.
struct HeapObject {
  static void* operator new(std::size_t size);
  static void* operator new(std::size_t size, const std::nothrow_t&) noexcept;
  static void operator delete(void* block) noexcept;
  static void operator delete(void* block, const std::nothrow_t&) noexcept;
};

// Makes a T on the driver heap; null when the heap refuses or the
// constructor throws std::bad_alloc.
template <class T, class... Args>
T* HeapNew(Args&&... args) noexcept {
  void* block = HeapAllocate(sizeof(T));
  if (block == nullptr) return nullptr;
  try {
    return ::new (block) T(std::forward<Args>(args)...);
  } catch (...) {
    HeapRelease(block);
    return nullptr;
  }
}

// Destroys and releases a T made by HeapNew; null is ignored.
template <class T>
void HeapDelete(T* object) noexcept {
  if (object == nullptr) return;
  object->~T();
  HeapRelease(object);
}

// Test hooks. They cost one branch per allocation.
namespace heap_testing {
// Makes the allocation number n from now fail (1 is the next one); 0 turns
// the fault off. When persistent is true every later allocation fails too.
void FailAllocation(long n, bool persistent = false) noexcept;
// True once the armed fault has fired.
bool FaultFired() noexcept;
// Number of blocks allocated and not yet released.
long LiveBlocks() noexcept;
// Number of allocations that succeeded since the process started.
long Allocations() noexcept;
// Bytes the live blocks take, as the C library reserved them; the most they
// took since the process started or the last ResetPeakBytes.
std::size_t LiveBytes() noexcept;
std::size_t PeakBytes() noexcept;
void ResetPeakBytes() noexcept;
// Calls watcher with every block just before it is released (null: none),
// so that tests can see what a released block still holds.
using ReleaseWatcher = void (*)(const void* block);
void WatchReleases(ReleaseWatcher watcher) noexcept;
}  // namespace heap_testing

}  // namespace r3
