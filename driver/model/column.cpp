// Column names, and the columns' part of the report engine's field records.
#include "model/column.h"

#include <cstring>

namespace r3 {

ColumnBase::~ColumnBase() { HeapRelease(name_); }

bool ColumnBase::SetName(const char* text) noexcept {
  HeapRelease(name_);
  name_ = nullptr;
  nameLength_ = 0;
  if (text == nullptr || *text == '\0') return false;
  name_ = HeapCopyText(text);
  if (name_ == nullptr) return false;
  nameLength_ = static_cast<std::uint32_t>(std::strlen(name_));
  return true;
}

void ColumnBase::ToFieldInfo(FieldInfo& info, std::uint16_t position) const noexcept {
  info.valueType = type;
  info.valueSize = size;
  info.dword8 = 0;
  info.word12 = 0;
  info.word14 = 1;
  info.altType = altType;
  info.displayOffset = position;
  info.displayLength = displayLength;
  info.word22 = 0;
  info.description = const_cast<char*>(description);
}

bool ColumnBase::FromFieldInfo(const FieldInfo& info) noexcept {
  const bool named = SetName(info.name);
  displayLength = info.displayLength;
  size = info.valueSize;
  altType = info.altType;
  type = info.valueType;
  description = info.description;
  return named;
}

}  // namespace r3
