// Allocating and handing out a row set's value slots.
#include "records/row_buffer.h"

#include <limits>

namespace r3 {

RowBuffer::~RowBuffer() { HeapRelease(slots_); }

bool RowBuffer::Attach(const FieldDescription* descriptions, std::uint32_t count) noexcept {
  HeapRelease(slots_);
  slots_ = nullptr;
  columnCount_ = 0;
  descriptions_ = descriptions;
  currentSlot_ = 0;
  if (count == 0) return true;
  if (static_cast<std::size_t>(count) > std::numeric_limits<std::size_t>::max() / sizeof(ValueSlot)) return false;
  // Zeroed: every slot starts with an empty text and no external text.
  auto* slots = static_cast<ValueSlot*>(HeapAllocateZeroed(count * sizeof(ValueSlot)));
  if (slots == nullptr) return false;
  for (std::uint32_t i = 0; i < count; ++i) slots[i].isInline = 1;
  slots_ = slots;
  columnCount_ = count;
  return true;
}

ValueSlot* RowBuffer::SlotFor(std::uint32_t column) noexcept {
  return column < columnCount_ ? &slots_[column] : nullptr;
}

}  // namespace r3
