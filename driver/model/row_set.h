// RowSet: the driver's description of a row. A data file's row set holds the
// table's field descriptions, their column entries and, once the
// report engine asks for field information, its columns; a query's row set
// also holds the rows of the query's output.
#pragma once

#include <cstdint>

#include "frame/driver_heap.h"
#include "interface/data_file_records.h"
#include "interface/result_codes.h"
#include "model/column.h"
#include "model/column_layout.h"
#include "model/field_description.h"
#include "model/row_buffer.h"

namespace r3 {

struct QueryState;

// The largest number of columns a row: the report engine counts fields in
// 16 bits.
inline constexpr std::uint32_t kMaxColumns = 0xFFFF;

class RowSet : public HeapObject {
 public:
  RowSet() noexcept = default;
  // Deletes every column, the column array and the name, and frees the
  // specs, the descriptions and the value slots.
  ~RowSet();
  RowSet(const RowSet&) = delete;
  RowSet& operator=(const RowSet&) = delete;

  // Takes ownership of a FieldDescription array of the driver heap (null
  // with a count of 0 for none), replacing any descriptions held before.
  void AdoptDescriptions(FieldDescription* descriptions, std::uint32_t count) noexcept;

  // Takes the name and builds one ColumnSpec and one empty value slot per
  // field description. kOk, or kOutOfMemory.
  [[nodiscard]] Result Prepare(const char* name) noexcept;

  // Replaces the columns by n new empty ones; kOk, or kOutOfMemory (then
  // there are no columns).
  [[nodiscard]] Result AllocateColumns(std::uint32_t n) noexcept;
  // One column per spec, copied from it; nothing is copied into a row set
  // not yet marked opened, and a spec without a name ends the copying.
  // kOk, or kOutOfMemory.
  [[nodiscard]] Result BuildColumns() noexcept;
  // One column per FieldInfo record, taken from it; kOk, or kOutOfMemory.
  [[nodiscard]] Result LoadColumns(const FieldInfo* infos, std::uint32_t n) noexcept;
  // Deletes every column and the column array.
  void DeleteColumns() noexcept;

  // With fetchNext nonzero reads the next row of the query's output first
  // and answers null when there is none; otherwise leaves the row as it is.
  // Answers the row's buffer.
  RowBuffer* CurrentRow(int fetchNext, QueryState& state) noexcept;

  const char* Name() const noexcept { return name_ != nullptr ? name_ : ""; }
  std::uint16_t ColumnCount() const noexcept { return columnCount_; }
  Column* ColumnAt(std::uint32_t i) const noexcept {
    return i < columnCount_ ? columns_[i] : nullptr;
  }

  std::uint32_t opened = 0;     // set by the owner after a successful Prepare
  std::uint32_t recordCount = 0;  // records of the last program run

  RowBuffer& Buffer() noexcept { return buffer_; }
  FieldDescription* Descriptions() const noexcept { return descriptions_; }
  std::uint32_t DescriptionCount() const noexcept { return descriptionCount_; }
  const ColumnSpec* Specs() const noexcept { return specs_; }
  std::uint32_t SpecCount() const noexcept { return specCount_; }

 private:
  friend Result BuildColumnSpecs(RowSet& rowSet) noexcept;

  // Replaces the name by a copy of text; false when the copy failed.
  bool SetName(const char* text) noexcept;

  char* name_ = nullptr;  // owned
  std::uint32_t nameLength_ = 0;
  std::uint16_t columnCount_ = 0;
  Column** columns_ = nullptr;  // owned, and so is each column
  RowBuffer buffer_;
  FieldDescription* descriptions_ = nullptr;  // owned
  std::uint32_t descriptionCount_ = 0;
  ColumnSpec* specs_ = nullptr;  // owned
  std::uint32_t specCount_ = 0;
};

// Builds the row set's ColumnSpec array from its field descriptions with the
// type mapping; kOk, or kOutOfMemory (then it has no specs).
[[nodiscard]] Result BuildColumnSpecs(RowSet& rowSet) noexcept;

}  // namespace r3
