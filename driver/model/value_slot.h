// The text of one column of the current row, in a slot of fixed size that is
// allocated once per row set and reused for every row.
#pragma once

#include <cstddef>
#include <cstdint>

namespace r3 {

inline constexpr std::size_t kSlotTextSize = 1025;

#pragma pack(push, 1)

struct ValueSlot {
  char text[kSlotTextSize];  // NUL-terminated; for a memo column a MemoRef in the first 10 bytes
  const char* externalText;  // the value when isInline is clear
  std::uint32_t isInline;    // nonzero: the value is text
  // Nonzero when the first bytes of text are a MemoRef rather than text, so
  // that a reference is never delivered as text nor text as a reference.
  std::uint32_t holdsMemoRef;
};

#pragma pack(pop)

// The value a slot holds, honouring its inline flag.
inline const char* SlotText(const ValueSlot& slot) noexcept {
  return slot.isInline != 0 || slot.externalText == nullptr ? slot.text : slot.externalText;
}

}  // namespace r3
