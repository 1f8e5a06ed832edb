// Allocating and handing out a row set's value slots.
#include "model/row_buffer.h"

#include <limits>

#include "remote/program_output_reader.h"

namespace r3 {

namespace {

void ReleaseLongTexts(char**& texts, std::uint32_t count) {
  if (texts == nullptr) return;
  for (std::uint32_t i = 0; i < count; ++i) HeapRelease(texts[i]);
  HeapRelease(texts);
  texts = nullptr;
}

// The longest value a long column of the descriptions allows (as far as the
// program output can carry it); 0 when none is long.
std::uint32_t LongestLongValue(const FieldDescription* descriptions, std::uint32_t count) {
  std::uint32_t longest = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint32_t allowed = LongValueRoom(descriptions[i]);
    if (allowed > longest) longest = allowed;
  }
  return longest;
}

// One text of LongValueRoom + 1 bytes per long column; false when memory
// ran out (nothing is left allocated then).
bool AllocateLongTexts(const FieldDescription* descriptions, std::uint32_t count, char**& texts) {
  texts = static_cast<char**>(HeapAllocateZeroed(count * sizeof(char*)));
  if (texts == nullptr) return false;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint32_t room = LongValueRoom(descriptions[i]);
    if (room == 0) continue;
    texts[i] = static_cast<char*>(HeapAllocate(room + 1u));
    if (texts[i] == nullptr) {
      ReleaseLongTexts(texts, count);
      return false;
    }
    texts[i][0] = '\0';
  }
  return true;
}

}  // namespace

std::uint32_t LongValueRoom(const FieldDescription& description) noexcept {
  const std::int32_t length = description.length;
  if (length <= kLongestShortValue) return 0;
  return static_cast<std::uint32_t>(length) > kLongestSpanningValue ? static_cast<std::uint32_t>(kLongestSpanningValue)
                                                                     : static_cast<std::uint32_t>(length);
}

RowBuffer::~RowBuffer() {
  HeapRelease(slots_);
  HeapRelease(longValue_);
  ReleaseLongTexts(longTexts_, columnCount_);
}

bool RowBuffer::Attach(const FieldDescription* descriptions, std::uint32_t count) noexcept {
  ReleaseLongTexts(longTexts_, columnCount_);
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
    if (longValue_ == nullptr || !AllocateLongTexts(descriptions, count, longTexts_)) {
      HeapRelease(longValue_);
      longValue_ = nullptr;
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
