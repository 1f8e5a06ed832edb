#include "model/record_placement.h"

namespace r3 {

RecordLayout::~RecordLayout() {
  HeapRelease(list1);
  HeapRelease(list2);
}

RecordLayout* MakeRecordLayout(std::uint16_t list1Count, std::uint16_t list2Count) noexcept {
  RecordLayout* layout = HeapNew<RecordLayout>();
  if (layout == nullptr) return nullptr;
  layout->list1Count = list1Count;
  layout->list2Count = list2Count;
  // One entry at least, so that an empty list is a block too.
  layout->list1 = static_cast<FieldPlacement*>(
      HeapAllocateZeroed(sizeof(FieldPlacement) * (list1Count > 0 ? list1Count : 1)));
  layout->list2 = static_cast<FieldPlacement*>(
      HeapAllocateZeroed(sizeof(FieldPlacement) * (list2Count > 0 ? list2Count : 1)));
  if (layout->list1 == nullptr || layout->list2 == nullptr) {
    HeapDelete(layout);
    return nullptr;
  }
  return layout;
}

int FindContentPosition(const RecordLayout* layout, int fieldIndex) noexcept {
  if (layout == nullptr) return -1;
  for (int i = 0; i < layout->list1Count; ++i) {
    if (layout->list1[i].fieldNumber - 1 == fieldIndex) return i;
  }
  for (int i = 0; i < layout->list2Count; ++i) {
    if (layout->list2[i].fieldNumber - 1 == fieldIndex) return layout->list1Count + i;
  }
  return -1;
}

}  // namespace r3
