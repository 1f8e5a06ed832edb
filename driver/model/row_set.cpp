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

int BuildColumnSpecs(RowSet& rowSet) noexcept {
  HeapRelease(rowSet.specs_);
  rowSet.specs_ = nullptr;
  rowSet.specCount_ = 0;
  const std::uint32_t count = rowSet.descriptionCount_;
  if (count == 0) return 0;
  if (static_cast<std::size_t>(count) > std::numeric_limits<std::size_t>::max() / sizeof(ColumnSpec)) return 1;
  auto* specs = static_cast<ColumnSpec*>(HeapAllocateZeroed(count * sizeof(ColumnSpec)));
  if (specs == nullptr) return 1;
  for (std::uint32_t i = 0; i < count; ++i) FillColumnSpec(specs[i], rowSet.descriptions_[i]);
  rowSet.specs_ = specs;
  rowSet.specCount_ = count;
  return 0;
}

int RowSet::Prepare(const char* name) noexcept {
  if (!SetName(name)) return 1;
  if (BuildColumnSpecs(*this) != 0) return 1;
  if (!buffer_.Attach(descriptions_, descriptionCount_)) return 1;
  return 0;
}

int RowSet::AllocateColumns(std::uint32_t n) noexcept {
  DeleteColumns();
  if (n == 0) return 1;
  if (n > kMaxColumns) return 0;
  auto* columns = static_cast<Column**>(HeapAllocateZeroed(n * sizeof(Column*)));
  if (columns == nullptr) return 0;
  columns_ = columns;
  for (std::uint32_t i = 0; i < n; ++i) {
    columns_[i] = new (std::nothrow) Column;
    if (columns_[i] == nullptr) {
      columnCount_ = static_cast<std::uint16_t>(i);
      DeleteColumns();
      return 0;
    }
  }
  columnCount_ = static_cast<std::uint16_t>(n);
  return 1;
}

int RowSet::BuildColumns() noexcept {
  if (AllocateColumns(specCount_) == 0) return 0;
  if (opened == 0) return 1;
  for (std::uint32_t i = 0; i < specCount_; ++i) {
    const ColumnSpec& spec = specs_[i];
    if (spec.name[0] == '\0') break;
    Column& column = *columns_[i];
    if (!column.SetName(spec.name)) {
      DeleteColumns();
      return 0;
    }
    column.displayLength = spec.displayLength;
    column.altType = spec.altType;
    column.size = spec.size;
    column.type = spec.type;
  }
  return 1;
}

int RowSet::LoadColumns(const FieldInfo* infos, std::uint32_t n) noexcept {
  if (AllocateColumns(n) == 0) return 0;
  for (std::uint32_t i = 0; i < n; ++i) {
    // A record without a name leaves its column unnamed; only a failed copy
    // of a name is out of memory.
    if (!columns_[i]->FromFieldInfo(infos[i]) && infos[i].name != nullptr &&
        infos[i].name[0] != '\0') {
      DeleteColumns();
      return 0;
    }
  }
  return 1;
}

}  // namespace r3
