// The driver heap: malloc underneath, with a block count for leak checks and
// an injectable fault for the out-of-memory paths.
#include "frame/driver_heap.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <malloc.h>  // _msize, malloc_usable_size

namespace r3 {
namespace {

std::atomic<long> liveBlocks{0};
std::atomic<long> failCountdown{0};
std::atomic<bool> failPersistent{false};
std::atomic<bool> faultFired{false};
std::atomic<heap_testing::ReleaseWatcher> releaseWatcher{nullptr};
std::atomic<long> allocations{0};
std::atomic<std::size_t> liveBytes{0};
std::atomic<std::size_t> peakBytes{0};

// The bytes the C library reserved for a block, so that a release can take
// off exactly what its allocation added.
std::size_t BlockBytes(void* block) noexcept {
#if defined(_WIN32)
  return _msize(block);
#else
  return malloc_usable_size(block);
#endif
}

void CountAllocation(void* block) noexcept {
  ++liveBlocks;
  allocations.fetch_add(1, std::memory_order_relaxed);
  const std::size_t bytes = BlockBytes(block);
  const std::size_t live = liveBytes.fetch_add(bytes, std::memory_order_relaxed) + bytes;
  std::size_t peak = peakBytes.load(std::memory_order_relaxed);
  while (live > peak && !peakBytes.compare_exchange_weak(peak, live, std::memory_order_relaxed)) {
  }
}

// True when this allocation is the one a test asked to fail.
bool ShouldFail() noexcept {
  long countdown = failCountdown.load(std::memory_order_relaxed);
  if (countdown <= 0) return false;
  if (countdown == 1) {
    faultFired = true;
    if (!failPersistent) failCountdown = 0;
    return true;
  }
  failCountdown = countdown - 1;
  return false;
}

}  // namespace

void* HeapAllocate(std::size_t size) noexcept {
  if (ShouldFail()) return nullptr;
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block != nullptr) CountAllocation(block);
  return block;
}

void* HeapAllocateZeroed(std::size_t size) noexcept {
  void* block = HeapAllocate(size);
  if (block != nullptr) std::memset(block, 0, size);
  return block;
}

void HeapRelease(void* block) noexcept {
  if (block == nullptr) return;
  if (heap_testing::ReleaseWatcher watcher = releaseWatcher.load()) watcher(block);
  --liveBlocks;
  liveBytes.fetch_sub(BlockBytes(block), std::memory_order_relaxed);
  std::free(block);
}

char* HeapCopyText(const char* text) noexcept {
  if (text == nullptr) return nullptr;
  std::size_t length = std::strlen(text);
  char* copy = static_cast<char*>(HeapAllocate(length + 1));
  if (copy != nullptr) std::memcpy(copy, text, length + 1);
  return copy;
}

void* HeapObject::operator new(std::size_t size) {
  void* block = HeapAllocate(size);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

void* HeapObject::operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return HeapAllocate(size);
}

void HeapObject::operator delete(void* block) noexcept { HeapRelease(block); }

void HeapObject::operator delete(void* block, const std::nothrow_t&) noexcept {
  HeapRelease(block);
}

namespace heap_testing {

void FailAllocation(long n, bool persistent) noexcept {
  faultFired = false;
  failPersistent = persistent;
  failCountdown = n < 0 ? 0 : n;
}

bool FaultFired() noexcept { return faultFired; }

long LiveBlocks() noexcept { return liveBlocks; }

long Allocations() noexcept { return allocations.load(std::memory_order_relaxed); }

std::size_t LiveBytes() noexcept { return liveBytes.load(std::memory_order_relaxed); }

std::size_t PeakBytes() noexcept { return peakBytes.load(std::memory_order_relaxed); }

void ResetPeakBytes() noexcept { peakBytes.store(liveBytes.load(std::memory_order_relaxed)); }

void WatchReleases(ReleaseWatcher watcher) noexcept { releaseWatcher = watcher; }

}  // namespace heap_testing
}  // namespace r3
