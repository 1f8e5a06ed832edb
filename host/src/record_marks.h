// The fields a query delivers from one data file, marked in the data file's
// field information as the report engine marks them, and the record
// buffers that receive them.
#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "data_file.h"
#include "typed_value.h"

namespace host {

// The two record buffers of one data file and their null flags, in the
// sizes the marks give; a copy keeps one delivered record.
struct TableRecord {
  std::vector<unsigned char> buffer1, buffer2;
  std::vector<std::uint16_t> nulls1, nulls2;
  void Clear();
};

class RecordMarks {
 public:
  // Marks the fields in record 1 (typed values, one after the other by
  // valueSize) and in record 2 (string forms, displayLength + 1 bytes each).
  // The marks stay in the data file's field information for the query.
  RecordMarks(DataFile& dataFile, const std::set<std::size_t>& record1, const std::set<std::size_t>& record2);

  TableRecord NewRecord() const;
  bool InRecord1(std::size_t field) const;
  bool InRecord2(std::size_t field) const;
  // The field's value in the record, null flag included; for a memo the
  // 10 bytes of its reference. Throws when the field is not delivered.
  Cell Value(const TableRecord& record, std::size_t field) const;
  Cell StringForm(const TableRecord& record, std::size_t field) const;
  // Where record 1 holds the field's value.
  const unsigned char* ValueBytes(const TableRecord& record, std::size_t field) const;
  bool IsNull(const TableRecord& record, std::size_t field) const;

 private:
  struct Place {
    std::size_t field;
    std::size_t position;  // in the null flags: the order of the fields
    std::uint16_t offset;
    std::uint16_t size;
  };
  const Place* Find(const std::vector<Place>& list, std::size_t field) const;

  const DataFile& dataFile_;
  std::vector<Place> list1_, list2_;
  std::size_t size1_ = 0, size2_ = 0;
};

}  // namespace host
