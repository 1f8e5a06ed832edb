// How deep the interpreter may recurse on the thread that runs it: a program
// that nests calls or statements too deeply ends with a runtime error
// instead of overflowing the native stack.
#pragma once

#include <cstdint>

namespace abap {

// The lowest stack address the running thread may reach and still leave
// room for the code below the interpreter (SQLite, conversions, the
// sanitizers' own handlers). Measured once per thread.
std::uintptr_t StackFloor();

// True while the frame of the caller lies above floor.
inline bool StackRoomLeft(std::uintptr_t floor) {
  return reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0)) > floor;
}

}  // namespace abap
