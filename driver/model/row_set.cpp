// Preparing a row set from its field descriptions and building its columns.
#include "model/row_set.h"

#include <cstring>
#include <limits>

namespace r3 {

RowSet::~RowSet() {
  DeleteColumns();
  HeapRelease(name_);
  HeapRelease(specs_);
  HeapRelease(descriptions_);
}

bool RowSet::SetName(const char* text) noexcept {
  HeapRelease(name_);
  name_ = nullptr;
  nameLength_ = 0;
  if (text == nullptr || *text == '\0') return true;
  name_ = HeapCopyText(text);
  if (name_ == nullptr) return false;
  nameLength_ = static_cast<std::uint32_t>(std::strlen(name_));
  return true;
}

void RowSet::DeleteColumns() noexcept {
  for (std::uint32_t i = 0; i < columnCount_; ++i) delete columns_[i];
  HeapRelease(columns_);
  columns_ = nullptr;
  columnCount_ = 0;
}

void RowSet::AdoptDescriptions(FieldDescription* descriptions, std::uint32_t count) noexcept {
  HeapRelease(descriptions_);
  descriptions_ = descriptions;
  descriptionCount_ = descriptions != nullptr ? count : 0;
}

Result BuildColumnSpecs(RowSet& rowSet) noexcept {
  HeapRelease(rowSet.specs_);
  rowSet.specs_ = nullptr;
  rowSet.specCount_ = 0;
  const std::uint32_t count = rowSet.descriptionCount_;
  if (count == 0) return kOk;
  if (static_cast<std::size_t>(count) > std::numeric_limits<std::size_t>::max() / sizeof(ColumnSpec)) {
    return kOutOfMemory;
  }
  auto* specs = static_cast<ColumnSpec*>(HeapAllocateZeroed(count * sizeof(ColumnSpec)));
  if (specs == nullptr) return kOutOfMemory;
  for (std::uint32_t i = 0; i < count; ++i) FillColumnSpec(specs[i], rowSet.descriptions_[i]);
  rowSet.specs_ = specs;
  rowSet.specCount_ = count;
  return kOk;
}

Result RowSet::Prepare(const char* name) noexcept {
  if (!SetName(name)) return kOutOfMemory;
  if (BuildColumnSpecs(*this) != kOk) return kOutOfMemory;
  if (!buffer_.Attach(descriptions_, descriptionCount_)) return kOutOfMemory;
  return kOk;
}

Result RowSet::AllocateColumns(std::uint32_t n) noexcept {
  DeleteColumns();
  if (n == 0) return kOk;
  if (n > kMaxColumns) return kOutOfMemory;
  auto* columns = static_cast<Column**>(HeapAllocateZeroed(n * sizeof(Column*)));
  if (columns == nullptr) return kOutOfMemory;
  columns_ = columns;
  for (std::uint32_t i = 0; i < n; ++i) {
    columns_[i] = new (std::nothrow) Column;
    if (columns_[i] == nullptr) {
      columnCount_ = static_cast<std::uint16_t>(i);
      DeleteColumns();
      return kOutOfMemory;
    }
  }
  columnCount_ = static_cast<std::uint16_t>(n);
  return kOk;
}

Result RowSet::BuildColumns() noexcept {
  if (AllocateColumns(specCount_) != kOk) return kOutOfMemory;
  if (opened == 0) return kOk;
  for (std::uint32_t i = 0; i < specCount_; ++i) {
    const ColumnSpec& spec = specs_[i];
    if (spec.name[0] == '\0') break;
    Column& column = *columns_[i];
    if (!column.SetName(spec.name)) {
      DeleteColumns();
      return kOutOfMemory;
    }
    column.displayLength = spec.displayLength;
    column.altType = spec.altType;
    column.size = spec.size;
    column.type = spec.type;
  }
  return kOk;
}

Result RowSet::LoadColumns(const FieldInfo* infos, std::uint32_t n) noexcept {
  if (AllocateColumns(n) != kOk) return kOutOfMemory;
  for (std::uint32_t i = 0; i < n; ++i) {
    // A record without a name leaves its column unnamed; only a failed copy
    // of a name is out of memory.
    if (!columns_[i]->FromFieldInfo(infos[i]) && infos[i].name != nullptr &&
        infos[i].name[0] != '\0') {
      DeleteColumns();
      return kOutOfMemory;
    }
  }
  return kOk;
}

}  // namespace r3
