// RecordLayout: where each delivered field of one data file goes in the
// report engine's two record buffers, and from which query column it comes.
// The read-program generators make it; record reading uses it.
#pragma once

#include <cstdint>

#include "frame/driver_heap.h"

namespace r3 {

struct FieldPlacement {
  std::uint16_t column;       // the field's column in the query row
  std::uint16_t fieldNumber;  // index of the field in the FieldInfo array, plus 1
  std::uint16_t offset;       // byte offset in the record buffer
  std::uint16_t size;         // valueSize (list 1) or displayLength + 1 (list 2)
  std::uint16_t valueType;
  std::uint16_t altType;
};

struct RecordLayout : HeapObject {
  RecordLayout() noexcept = default;
  ~RecordLayout();
  RecordLayout(const RecordLayout&) = delete;
  RecordLayout& operator=(const RecordLayout&) = delete;

  std::uint16_t list1Count = 0;      // fields delivered in record buffer 1
  FieldPlacement* list1 = nullptr;   // owned
  std::uint16_t list2Count = 0;      // fields delivered in record buffer 2
  FieldPlacement* list2 = nullptr;   // owned
};

// A layout with room for the given entries, all zero; null when memory ran
// out.
RecordLayout* MakeRecordLayout(std::uint16_t list1Count, std::uint16_t list2Count) noexcept;

// The position of field fieldIndex (from 0) in its data file's part of the
// program's record structure: its index in list 1, else list1Count plus its
// index in list 2, else -1 (also without a layout).
int FindContentPosition(const RecordLayout* layout, int fieldIndex) noexcept;

}  // namespace r3
