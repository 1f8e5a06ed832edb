// Shared by every header of a record exchanged with the report engine or the
// RFC library. Such records are byte-packed (a 16-bit member is followed
// directly by the next member); their member order is part of the interface.
// The 32-bit driver has fixed byte offsets, which each record header checks
// with R3_CHECK_OFFSET / R3_CHECK_SIZE; a 64-bit build keeps the order and the
// packing with native pointers, so the checks apply to 32-bit builds only.
#pragma once

#include <cstddef>
#include <cstdint>

#if UINTPTR_MAX == 0xFFFFFFFFu
#define R3_RECORD_32BIT 1
#else
#define R3_RECORD_32BIT 0
#endif

#if R3_RECORD_32BIT
#define R3_CHECK_SIZE(type, bytes) \
  static_assert(sizeof(type) == (bytes), #type " must be " #bytes " bytes")
#define R3_CHECK_OFFSET(type, member, at) \
  static_assert(offsetof(type, member) == (at), #type "::" #member " must be at " #at)
#else
#define R3_CHECK_SIZE(type, bytes) static_assert(true)
#define R3_CHECK_OFFSET(type, member, at) static_assert(true)
#endif
