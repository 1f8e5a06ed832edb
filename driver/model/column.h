// One column of a row set: how a field's value appears in the report
// engine's records (type code and size) and in its string form.
#pragma once

#include <cstdint>

#include "frame/driver_heap.h"
#include "interface/data_file_records.h"
#include "interface/value_type.h"

namespace r3 {

class ColumnBase : public HeapObject {
 public:
  ColumnBase() noexcept = default;
  virtual ~ColumnBase();
  ColumnBase(const ColumnBase&) = delete;
  ColumnBase& operator=(const ColumnBase&) = delete;

  // Fills the record's type, size, string form and description from the
  // column, with position as displayOffset. The caller sets the name.
  virtual void ToFieldInfo(FieldInfo& info, std::uint16_t position) const noexcept;
  // Takes the name (copied), string form, size, type and description from
  // the record; answers whether the column now has a name.
  virtual bool FromFieldInfo(const FieldInfo& info) noexcept;

  // Replaces the name by a copy of text; false when the copy cannot be made
  // (the column then has no name).
  bool SetName(const char* text) noexcept;
  // The name; empty when the column has none.
  const char* Name() const noexcept { return name_ != nullptr ? name_ : ""; }
  std::uint32_t NameLength() const noexcept { return nameLength_; }

  std::uint16_t displayLength = 0;
  std::uint16_t size = 0;   // bytes the value takes in the report engine's first record
  std::uint16_t altType = 0;
  std::uint16_t type = kValueUnsupported;
  const char* description = nullptr;  // the field's description text; not owned

 private:
  char* name_ = nullptr;
  std::uint32_t nameLength_ = 0;
};

class Column final : public ColumnBase {};

}  // namespace r3
