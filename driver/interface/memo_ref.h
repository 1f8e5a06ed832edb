// The reference to a long value that record delivery writes into the report
// engine's record for a memo column, and that the report engine hands back to
// fetch the text from the query's memo store.
#pragma once

#include <cstdint>

#include "record_layout.h"

namespace r3 {

#pragma pack(push, 1)

struct MemoRef {
  std::uint16_t column;     // column index of the value in the query row
  std::uint32_t byteCount;  // bytes stored, NUL included; 0 when nothing was stored
  std::uint32_t offset;     // byte offset of the value in the memo store's file
};

#pragma pack(pop)

R3_CHECK_SIZE(MemoRef, 10);
R3_CHECK_OFFSET(MemoRef, byteCount, 2);
R3_CHECK_OFFSET(MemoRef, offset, 6);

}  // namespace r3
