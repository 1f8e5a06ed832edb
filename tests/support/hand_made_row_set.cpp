#include "hand_made_row_set.h"

#include <cstdio>

#include "model/field_description.h"
#include "frame/driver_heap.h"

namespace r3test {

r3::RowSet* MakeRowSet(const char* name, const std::vector<DescribedField>& fields, RowSetStage stage) {
  auto* descriptions =
      static_cast<r3::FieldDescription*>(r3::HeapAllocateZeroed(sizeof(r3::FieldDescription) * fields.size()));
  if (descriptions == nullptr) return nullptr;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    r3::FieldDescription& d = descriptions[i];
    std::snprintf(d.name, sizeof d.name, "%s", fields[i].name.c_str());
    d.type = fields[i].type;
    d.length = fields[i].length;
    std::snprintf(d.text, sizeof d.text, "%s", fields[i].text.c_str());
  }
  auto* rowSet = r3::HeapNew<r3::RowSet>();
  if (rowSet == nullptr) {
    r3::HeapRelease(descriptions);
    return nullptr;
  }
  rowSet->AdoptDescriptions(descriptions, static_cast<std::uint32_t>(fields.size()));
  bool made = rowSet->Prepare(name) == r3::kOk;
  if (made && stage != RowSetStage::kPrepared) rowSet->opened = 1;
  if (made && stage == RowSetStage::kWithColumns) made = rowSet->BuildColumns() == r3::kOk;
  if (!made) {
    r3::HeapDelete(rowSet);
    return nullptr;
  }
  return rowSet;
}

}  // namespace r3test
