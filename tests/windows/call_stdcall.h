// Calls a stdcall function with a given number of 32-bit argument slots and
// measures what the callee did to the stack pointer.
#pragma once

#include <cstdint>

// Pushes count slots (slots[0] last, so it is the first argument), calls
// function, stores its 32-bit result in *result, and returns the stack
// pointer after the call minus the stack pointer before the pushes: 0 when
// the callee removed exactly its count slots.
extern "C" std::int32_t CallStdcall(const void* function, const std::uint32_t* slots,
                                    std::int32_t count, std::int32_t* result);
