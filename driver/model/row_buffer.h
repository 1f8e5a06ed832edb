// The value slots of a row set's current row, one per column.
#pragma once

#include <cstdint>

#include "frame/driver_heap.h"
#include "model/field_description.h"
#include "model/value_slot.h"

namespace r3 {

struct QueryState;

// Longest value a column keeps in its slot; a column of a longer field
// keeps its values in the query's memo store.
inline constexpr std::int32_t kLongestShortValue = 255;

// The most characters a value of a long column can have (as far as the
// program output carries one); 0 for a short column.
std::uint32_t LongValueRoom(const FieldDescription& description) noexcept;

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

  // Reads the next row of the query's program output into the slots, one
  // value per column in column order: short values trimmed of trailing
  // blanks (a numeric value's trailing minus sign moved to its front), long
  // values appended whole to the column's memo store with a MemoRef left in
  // the slot; a long value of a column without a store (its string form)
  // is kept whole, trimmed, as the slot's external text. Allocates nothing.
  // True with the row read; false when the output has no further value
  // (slots filled before that keep their new text), the query has no output
  // reader, or a memo store did not take its value (then state.unstoredMemo
  // names that store).
  bool FetchRow(QueryState& state) noexcept;

  // The slot of a column; null for an index outside the buffer.
  ValueSlot* SlotFor(std::uint32_t column) noexcept;
  std::uint32_t ColumnCount() const noexcept { return columnCount_; }
  const FieldDescription* Descriptions() const noexcept { return descriptions_; }

 private:
  ValueSlot* slots_ = nullptr;  // owned
  // Room for the longest long value a column of the row allows, made with
  // the slots so that reading a row allocates nothing; null without long
  // columns.
  char* longValue_ = nullptr;  // owned, longValueLimit_ + 1 bytes
  std::uint32_t longValueLimit_ = 0;
  // Per column, room for the whole value of a long column (null for the
  // others), so that its string form is never cut to the slot.
  char** longTexts_ = nullptr;  // owned, with every text it points to
  const FieldDescription* descriptions_ = nullptr;
  std::uint32_t columnCount_ = 0;

 protected:
  std::uint16_t currentSlot_ = 0;  // the slot the row fetch fills next
};

}  // namespace r3
