// One join operator the report engine may offer when the user links tables:
// its code and its display text from the driver's string table.
#pragma once

#include <cstdint>

#include "join_type.h"
#include "record_layout.h"

namespace r3 {

#pragma pack(push, 1)

struct JoinOptionRecord {
  std::uint16_t code;  // a JoinType
  char text[255];      // NUL-terminated, at most 254 characters
};

#pragma pack(pop)

R3_CHECK_SIZE(JoinOptionRecord, 257);
R3_CHECK_OFFSET(JoinOptionRecord, text, 2);

}  // namespace r3
