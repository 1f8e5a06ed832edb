// The running thread's stack bounds from the C library; where they cannot be
// read, a budget of one megabyte below the first frame that asked.
#include "abap/stack_room.h"

#include <pthread.h>

#include <algorithm>
#include <cstddef>

namespace abap {
namespace {

constexpr std::size_t kFallbackBudget = 1u << 20;

// Kept free at the low end: a quarter-megabyte and an eighth of the stack.
std::size_t Reserve(std::size_t stackSize) { return (256u << 10) + stackSize / 8; }

std::uintptr_t MeasureFloor() {
  auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
  std::uintptr_t fallback = here > kFallbackBudget ? here - kFallbackBudget : 0;
  pthread_attr_t attributes;
  if (pthread_getattr_np(pthread_self(), &attributes) != 0) return fallback;
  void* low = nullptr;
  std::size_t size = 0;
  int got = pthread_attr_getstack(&attributes, &low, &size);
  pthread_attr_destroy(&attributes);
  if (got != 0 || low == nullptr || size == 0) return fallback;
  std::uintptr_t floor = reinterpret_cast<std::uintptr_t>(low) + Reserve(size);
  // A stack already used down to its floor leaves no room at all.
  return std::min(floor, here);
}

}  // namespace

std::uintptr_t StackFloor() {
  thread_local const std::uintptr_t floor = MeasureFloor();
  return floor;
}

}  // namespace abap
