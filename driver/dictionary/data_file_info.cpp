// Field and index information of an opened data file.
#include "dictionary/data_file_info.h"

#include <cstring>

#include "frame/driver_heap.h"
#include "interface/exports.h"
#include "interface/value_type.h"
#include "model/data_file_handle.h"
#include "model/row_set.h"

namespace r3 {
namespace {

void FreeFieldInfos(FieldInfo* fields, std::uint32_t count) {
  if (fields == nullptr) return;
  for (std::uint32_t i = 0; i < count; ++i) HeapRelease(fields[i].name);
  HeapRelease(fields);
}

// Fills one FieldInfo per column; false when a name copy failed.
bool FillFieldInfos(const RowSet& rowSet, FieldInfo* fields) {
  std::uint16_t position = 0;
  for (std::uint32_t i = 0; i < rowSet.ColumnCount(); ++i) {
    const Column& column = *rowSet.ColumnAt(i);
    fields[i].name = HeapCopyText(column.Name());
    if (fields[i].name == nullptr) return false;
    column.ToFieldInfo(fields[i], position);
    position = static_cast<std::uint16_t>(position + fields[i].displayLength);
  }
  return true;
}

}  // namespace

Result FetchDataFileInfo(DataFileHandle& dataFile, DataFileInfo** info) noexcept {
  RowSet* rowSet = dataFile.rowSet;
  if (rowSet == nullptr) return kInvalidArgument;
  if (rowSet->ColumnCount() > 0) return kOk;  // built once per opened data file
  if (rowSet->BuildColumns() != kOk) {
    *info = nullptr;
    return kOutOfMemory;
  }
  const std::uint32_t count = rowSet->ColumnCount();
  auto* fields = static_cast<FieldInfo*>(HeapAllocateZeroed(count * sizeof(FieldInfo) + 1));
  auto* record = fields != nullptr ? static_cast<DataFileInfo*>(HeapAllocateZeroed(sizeof(DataFileInfo)))
                                   : nullptr;
  // Without its name the record would match no selection condition, and a
  // query would deliver records its conditions exclude: the name is as
  // necessary as the fields.
  char* tableName = record != nullptr ? HeapCopyText(rowSet->Name()) : nullptr;
  if (tableName == nullptr || !FillFieldInfos(*rowSet, fields)) {
    FreeFieldInfos(fields, count);
    HeapRelease(tableName);
    HeapRelease(record);
    rowSet->DeleteColumns();  // so that a later request builds them again
    *info = nullptr;
    return kOutOfMemory;
  }
  // Each description points at its field's text, which lives as long as
  // the data file.
  FieldDescription* descriptions = rowSet->Descriptions();
  for (std::uint32_t i = 0; i < count && i < rowSet->DescriptionCount(); ++i) {
    rowSet->ColumnAt(i)->description = descriptions[i].text;
    fields[i].description = descriptions[i].text;
  }
  record->word0 = 1;
  record->tableName = tableName;
  record->fieldCount = static_cast<std::uint16_t>(count);
  record->fields = fields;
  *info = record;
  return kOk;
}

void FreeDataFileInfo(DataFileInfo** info) noexcept {
  if (info == nullptr || *info == nullptr) return;
  DataFileInfo* record = *info;
  FreeFieldInfos(record->fields, record->fieldCount);
  HeapRelease(record->tableName);
  HeapRelease(record);
  *info = nullptr;
}

Result FetchDataFileIndexInfo(const DataFileInfo& info, IndexList** list) noexcept {
  auto* indexList = static_cast<IndexList*>(HeapAllocateZeroed(sizeof(IndexList)));
  *list = indexList;
  if (indexList == nullptr) return kOutOfMemory;
  for (std::uint16_t field = 0; field < info.fieldCount; ++field) {
    if (info.fields == nullptr) break;
    if (info.fields[field].valueType == kValueMemo) continue;
    const std::uint16_t n = indexList->count;
    auto* grown = static_cast<IndexInfo*>(HeapAllocateZeroed((n + 1u) * sizeof(IndexInfo)));
    auto* key = grown != nullptr ? static_cast<std::uint16_t*>(HeapAllocate(sizeof(std::uint16_t)))
                                 : nullptr;
    if (key == nullptr) {
      HeapRelease(grown);
      return kOutOfMemory;  // the list built so far stays handed out
    }
    *key = field;
    if (n > 0) std::memcpy(grown, indexList->indexes, n * sizeof(IndexInfo));
    HeapRelease(indexList->indexes);
    IndexInfo& entry = grown[n];
    entry.keyCount = 1;
    entry.keyFields = key;
    entry.word16 = 1;
    entry.word18 = 1;
    entry.word28 = 1;
    entry.word30 = 1;
    indexList->indexes = grown;
    indexList->count = static_cast<std::uint16_t>(n + 1);
  }
  return kOk;
}

void FreeDataFileIndexInfo(IndexList** list) noexcept {
  if (list == nullptr || *list == nullptr) return;
  IndexList* indexList = *list;
  if (indexList->indexes != nullptr) {
    for (std::uint16_t i = 0; i < indexList->count; ++i) HeapRelease(indexList->indexes[i].keyFields);
    HeapRelease(indexList->indexes);
  }
  HeapRelease(indexList);
  *list = nullptr;
}

void FreeTableParamInfo(TableParamInfo** info) noexcept {
  if (info == nullptr) return;
  TableParamInfo* record = *info;
  if (record != nullptr) {
    if (record->entries != nullptr) {
      for (std::uint32_t i = 0; i < record->entryCount; ++i) {
        TableParamEntry* entry = record->entries[i];
        if (entry == nullptr) continue;
        HeapRelease(entry->secondBlock);
        HeapRelease(entry->firstBlock);
        HeapRelease(entry);
        record->entries[i] = nullptr;
      }
      record->entryCount = 0;
      HeapRelease(record->entries);
    }
    HeapRelease(record);
  }
  *info = nullptr;
}

}  // namespace r3
