// The report engine's value type codes: how a value is represented in the
// report engine's record buffers.
#pragma once

#include <cstdint>

namespace r3 {

enum ValueType : std::uint16_t {
  kValueByte = 1,
  kValueInt16 = 2,      // 2 bytes, signed
  kValueInt32 = 4,      // 4 bytes, signed
  kValueUInt32 = 5,     // 4 bytes, unsigned
  kValueNumber = 6,     // 8-byte double holding the value times 100
  kValueCurrency = 7,   // 8-byte double holding the value times 100
  kValueBoolean = 8,
  kValueDate = 9,       // 4-byte day number (Julian day number minus 1)
  kValueTime = 10,      // 4-byte seconds since midnight
  kValueString = 11,    // NUL-terminated text
  kValueMemo = 13,      // a 10-byte MemoRef
  kValueDateTime = 15,
  kValueUnsupported = 255,
};

// Whether the report engine's value type marks a long value that travels
// through a memo store: kValueMemo, and 14, which marks one too.
inline constexpr bool IsMemoValueType(std::uint16_t valueType) noexcept {
  return valueType == kValueMemo || valueType == 14;
}

}  // namespace r3
