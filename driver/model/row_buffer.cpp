// Allocating and handing out a row set's value slots.
#include "model/row_buffer.h"

#include <limits>

#include "remote/program_output_reader.h"

namespace r3 {

RowBuffer::~RowBuffer() {
  HeapRelease(slots_);
  HeapRelease(longValue_);
}

namespace {

// The longest value a long column of the descriptions allows (as far as the
// program output can carry it); 0 when none is long.
std::uint32_t LongestLongValue(const FieldDescription* descriptions, std::uint32_t count) {
  std::uint32_t longest = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::int32_t length = descriptions[i].length;
    if (length <= kLongestShortValue) continue;
    const std::uint32_t allowed = static_cast<std::uint32_t>(length) > kLongestSpanningValue
                                      ? static_cast<std::uint32_t>(kLongestSpanningValue)
                                      : static_cast<std::uint32_t>(length);
    if (allowed > longest) longest = allowed;
  }
  return longest;
}

}  // namespace

bool RowBuffer::Attach(const FieldDescription* descriptions, std::uint32_t count) noexcept {
  HeapRelease(slots_);
  slots_ = nullptr;
  HeapRelease(longValue_);
  longValue_ = nullptr;
  longValueLimit_ = 0;
  columnCount_ = 0;
  descriptions_ = descriptions;
  currentSlot_ = 0;
  if (count == 0) return true;
  if (static_cast<std::size_t>(count) > std::numeric_limits<std::size_t>::max() / sizeof(ValueSlot)) return false;
  // Zeroed: every slot starts with an empty text and no external text.
  auto* slots = static_cast<ValueSlot*>(HeapAllocateZeroed(count * sizeof(ValueSlot)));
  if (slots == nullptr) return false;
  for (std::uint32_t i = 0; i < count; ++i) slots[i].isInline = 1;
  const std::uint32_t longest = descriptions != nullptr ? LongestLongValue(descriptions, count) : 0;
  if (longest > 0) {
    longValue_ = static_cast<char*>(HeapAllocate(longest + 1u));
    if (longValue_ == nullptr) {
      HeapRelease(slots);
      return false;
    }
    longValueLimit_ = longest;
  }
  slots_ = slots;
  columnCount_ = count;
  return true;
}

ValueSlot* RowBuffer::SlotFor(std::uint32_t column) noexcept {
  return column < columnCount_ ? &slots_[column] : nullptr;
}

}  // namespace r3
