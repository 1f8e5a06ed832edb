// The value slots of a row set's current row, one per column.
#pragma once

#include <cstdint>

#include "dictionary/field_description.h"
#include "frame/driver_heap.h"
#include "records/value_slot.h"

namespace r3 {

class BufferBase : public HeapObject {
 public:
  virtual ~BufferBase() = default;
};

class RowBuffer : public BufferBase {
 public:
  RowBuffer() noexcept = default;
  ~RowBuffer() override;
  RowBuffer(const RowBuffer&) = delete;
  RowBuffer& operator=(const RowBuffer&) = delete;

  // Takes the row set's descriptions (not owned) and allocates one empty
  // slot per description, replacing any slots held before. False when the
  // slots cannot be allocated; the buffer then has none.
  bool Attach(const FieldDescription* descriptions, std::uint32_t count) noexcept;

  // The slot of a column; null for an index outside the buffer.
  ValueSlot* SlotFor(std::uint32_t column) noexcept;
  std::uint32_t ColumnCount() const noexcept { return columnCount_; }
  const FieldDescription* Descriptions() const noexcept { return descriptions_; }

 private:
  ValueSlot* slots_ = nullptr;  // owned
  const FieldDescription* descriptions_ = nullptr;
  std::uint32_t columnCount_ = 0;

 protected:
  std::uint16_t currentSlot_ = 0;  // the slot the row fetch fills next
};

}  // namespace r3
