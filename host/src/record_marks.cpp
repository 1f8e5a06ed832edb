#include "record_marks.h"

#include <algorithm>

#include "driver_error.h"

namespace host {

void TableRecord::Clear() {
  std::fill(buffer1.begin(), buffer1.end(), 0);
  std::fill(buffer2.begin(), buffer2.end(), 0);
  std::fill(nulls1.begin(), nulls1.end(), 1);
  std::fill(nulls2.begin(), nulls2.end(), 1);
}

RecordMarks::RecordMarks(DataFile& dataFile, const std::set<std::size_t>& record1,
                         const std::set<std::size_t>& record2)
    : dataFile_(dataFile) {
  dataFile.ClearMarks();
  r3::DataFileInfo* info = dataFile.info();
  std::size_t offset = 0;
  for (std::size_t field : record1) {  // a set: field order, as the null flags go
    r3::FieldInfo& f = info->fields[field];
    if (offset + f.valueSize > 0xFFFF) throw HostError("too many fields for one record of " + dataFile.name());
    f.usedInRecord1 = 1;
    f.offsetInRecord1 = static_cast<std::uint16_t>(offset);
    list1_.push_back({field, list1_.size(), static_cast<std::uint16_t>(offset), f.valueSize});
    offset += f.valueSize;
  }
  size1_ = offset;
  info->record1FieldCount = static_cast<std::uint16_t>(list1_.size());
  offset = 0;
  for (std::size_t field : record2) {
    r3::FieldInfo& f = info->fields[field];
    const std::size_t size = static_cast<std::size_t>(f.displayLength) + 1;
    if (offset + size > 0xFFFF) throw HostError("too many fields for one record of " + dataFile.name());
    f.usedInRecord2 = 1;
    f.offsetInRecord2 = static_cast<std::uint16_t>(offset);
    list2_.push_back({field, list2_.size(), static_cast<std::uint16_t>(offset), static_cast<std::uint16_t>(size)});
    offset += size;
  }
  size2_ = offset;
  info->record2FieldCount = static_cast<std::uint16_t>(list2_.size());
}

TableRecord RecordMarks::NewRecord() const {
  TableRecord record;
  // One byte more than the fields take, so that no buffer is empty.
  record.buffer1.assign(size1_ + 1, 0);
  record.buffer2.assign(size2_ + 1, 0);
  record.nulls1.assign(list1_.size() + 1, 1);
  record.nulls2.assign(list2_.size() + 1, 1);
  return record;
}

const RecordMarks::Place* RecordMarks::Find(const std::vector<Place>& list, std::size_t field) const {
  for (const Place& place : list) {
    if (place.field == field) return &place;
  }
  return nullptr;
}

bool RecordMarks::InRecord1(std::size_t field) const { return Find(list1_, field) != nullptr; }
bool RecordMarks::InRecord2(std::size_t field) const { return Find(list2_, field) != nullptr; }

bool RecordMarks::IsNull(const TableRecord& record, std::size_t field) const {
  const Place* place = Find(list1_, field);
  if (place == nullptr) throw HostError("field not delivered");
  return record.nulls1[place->position] != 0;
}

const unsigned char* RecordMarks::ValueBytes(const TableRecord& record, std::size_t field) const {
  const Place* place = Find(list1_, field);
  if (place == nullptr) throw HostError("field not delivered");
  return record.buffer1.data() + place->offset;
}

Cell RecordMarks::Value(const TableRecord& record, std::size_t field) const {
  const Place* place = Find(list1_, field);
  if (place == nullptr) throw HostError("field not delivered");
  if (record.nulls1[place->position] != 0) return Cell{};
  return DecodeValue(dataFile_.info()->fields[field].valueType, record.buffer1.data() + place->offset, place->size);
}

Cell RecordMarks::StringForm(const TableRecord& record, std::size_t field) const {
  const Place* place = Find(list2_, field);
  if (place == nullptr) throw HostError("field not delivered in its string form");
  if (record.nulls2[place->position] != 0) return Cell{};
  return DecodeValue(r3::kValueString, record.buffer2.data() + place->offset, place->size);
}

}  // namespace host
