// Allocating and handing out a row set's value slots.
#include "records/row_buffer.h"

namespace r3 {

namespace {
constexpr std::uint32_t kMaxSlots = 0xFFFF;
}  // namespace

RowBuffer::~RowBuffer() { HeapRelease(slots_); }

bool RowBuffer::Attach(const FieldDescription* descriptions, std::uint32_t count) noexcept {
  HeapRelease(slots_);
  slots_ = nullptr;
  columnCount_ = 0;
  descriptions_ = descriptions;
  currentSlot_ = 0;
  if (count == 0) return true;
  if (count > kMaxSlots) return false;  // a row has at most this many columns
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
