// Field and index information of an opened data file, from a handle whose
// row set holds hand-made field descriptions: positions, sizes, memos and
// raw fields, building once, and every allocation failing in turn.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "model/data_file_handle.h"
#include "driver_heap_test.h"
#include "frame/driver_heap.h"
#include "hand_made_row_set.h"
#include "interface/exports.h"
#include "model/data_file_handle.h"
#include "model/row_set.h"

namespace r3 {
namespace {

struct Field {
  const char* name;
  char type;
  std::int32_t length;
  const char* text;
};

// An opened data file as the open leaves it, with these fields.
class OpenedDataFile {
 public:
  explicit OpenedDataFile(const std::vector<Field>& fields) {
    handle_ = new DataFileHandle;
    std::strcpy(handle_->name, "ZDEMO");
    std::vector<r3test::DescribedField> described;
    for (const Field& f : fields) described.push_back({f.name, f.type, f.length, f.text});
    handle_->rowSet = r3test::MakeRowSet(handle_->name, described, r3test::RowSetStage::kOpened);
    EXPECT_NE(handle_->rowSet, nullptr);
  }
  ~OpenedDataFile() { SQLCloseDataFile(0, &handle_, 0); }
  DataFileHandle* get() const { return handle_; }

 private:
  DataFileHandle* handle_ = nullptr;
};

using DataFileInfoTest = r3test::DriverHeapTest;

const std::vector<Field> kMixedFields = {
    {"F_CHAR", 'C', 10, "Character field"},
    {"F_INT4", 'I', 4, "Integer field"},
    {"F_DEC", 'P', 8, "Packed field"},
    {"F_DATS", 'D', 8, "Date field"},
};

TEST_F(DataFileInfoTest, FieldsGetTypesSizesAndRunningDisplayOffsets) {
  OpenedDataFile file(kMixedFields);
  DataFileInfo* info = nullptr;
  ASSERT_EQ(SQLFetchDataFileInfo(file.get(), 0, &info, 0), 0);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->word0, 1);
  EXPECT_STREQ(info->tableName, "ZDEMO");
  ASSERT_EQ(info->fieldCount, 4);
  const std::uint16_t types[] = {11, 4, 6, 9};
  const std::uint16_t sizes[] = {11, 4, 8, 4};
  // Numbers take the room of their widest text: "-2147483648", and the 15
  // digits, sign, point and leading zero a packed field of 8 bytes may have.
  const std::uint16_t offsets[] = {0, 11, 23, 42};
  const std::uint16_t lengths[] = {11, 12, 19, 9};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(kMixedFields[i].name);
    const FieldInfo& field = info->fields[i];
    EXPECT_STREQ(field.name, kMixedFields[i].name);
    EXPECT_EQ(field.valueType, types[i]);
    EXPECT_EQ(field.valueSize, sizes[i]);
    EXPECT_EQ(field.displayOffset, offsets[i]);
    EXPECT_EQ(field.displayLength, lengths[i]);
    EXPECT_EQ(field.altType, 11);
    EXPECT_EQ(field.word14, 1);
    EXPECT_EQ(field.usedInRecord1, 0);
    // The description lives in the data file's field description.
    const char* description = field.description;  // packed: read by value
    EXPECT_EQ(description, file.get()->rowSet->Descriptions()[i].text);
    EXPECT_STREQ(description, kMixedFields[i].text);
  }
  // Field information is built once per opened data file.
  DataFileInfo* again = reinterpret_cast<DataFileInfo*>(0x1);
  EXPECT_EQ(SQLFetchDataFileInfo(file.get(), 0, &again, 0), 0);
  EXPECT_EQ(again, reinterpret_cast<DataFileInfo*>(0x1));
  EXPECT_EQ(SQLFreeDataFileInfo(&info, 0), 0);
  EXPECT_EQ(info, nullptr);
  EXPECT_EQ(SQLFreeDataFileInfo(&info, 0), 0);
}

TEST_F(DataFileInfoTest, EveryFieldButMemosIsAnIndexOfItsOwn) {
  OpenedDataFile file({{"ID", 'N', 4, "Id"},
                       {"LTEXT", 'C', 256, "Long text"},
                       {"RAW", 'X', 4, "Raw"},
                       {"NOTE", 'C', 255, "Note"}});
  DataFileInfo* info = nullptr;
  ASSERT_EQ(SQLFetchDataFileInfo(file.get(), 0, &info, 0), 0);
  EXPECT_EQ(info->fields[1].valueType, 13);
  EXPECT_EQ(info->fields[1].valueSize, 10);
  EXPECT_EQ(info->fields[2].valueType, 255);
  EXPECT_EQ(info->fields[2].valueSize, 0);
  EXPECT_EQ(info->fields[2].displayLength, 5);
  EXPECT_EQ(info->fields[3].valueType, 11);
  EXPECT_EQ(info->fields[3].valueSize, 256);

  IndexList* list = nullptr;
  ASSERT_EQ(SQLFetchDataFileIndexInfo(0, info, &list, 0), 0);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->count, 3);
  const std::uint16_t keys[] = {0, 2, 3};
  for (int i = 0; i < 3; ++i) {
    const IndexInfo& index = list->indexes[i];
    EXPECT_EQ(index.keyCount, 1);
    const std::uint16_t* keyFields = index.keyFields;  // packed: read by value
    EXPECT_EQ(keyFields[0], keys[i]);
    EXPECT_EQ(index.word0, 0);
    EXPECT_EQ(index.word16, 1);
    EXPECT_EQ(index.word18, 1);
    EXPECT_EQ(index.word28, 1);
    EXPECT_EQ(index.word30, 1);
  }
  EXPECT_EQ(SQLFreeDataFileIndexInfo(&list, 0), 0);
  EXPECT_EQ(list, nullptr);
  SQLFreeDataFileInfo(&info, 0);
}

TEST_F(DataFileInfoTest, OnlyMemosGiveAnEmptyIndexList) {
  OpenedDataFile file({{"LTEXT", 'C', 5000, "Long text"}});
  DataFileInfo* info = nullptr;
  ASSERT_EQ(SQLFetchDataFileInfo(file.get(), 0, &info, 0), 0);
  IndexList* list = nullptr;
  ASSERT_EQ(SQLFetchDataFileIndexInfo(0, info, &list, 0), 0);
  EXPECT_EQ(list->count, 0);
  const IndexInfo* indexes = list->indexes;  // packed: read by value
  EXPECT_EQ(indexes, nullptr);
  SQLFreeDataFileIndexInfo(&list, 0);
  SQLFreeDataFileInfo(&info, 0);
}

TEST_F(DataFileInfoTest, EachFailedAllocationGivesTwoAndNothing) {
  for (long n = 1;; ++n) {
    SCOPED_TRACE(n);
    OpenedDataFile file(kMixedFields);
    DataFileInfo* info = reinterpret_cast<DataFileInfo*>(0x1);
    heap_testing::FailAllocation(n);
    const std::int32_t result = SQLFetchDataFileInfo(file.get(), 0, &info, 0);
    const bool fired = heap_testing::FaultFired();
    heap_testing::FailAllocation(0);
    if (!fired) {
      ASSERT_EQ(result, 0);
      SQLFreeDataFileInfo(&info, 0);
      break;
    }
    // The copy of the table name fails the call too: a record without its
    // name would match no selection condition.
    EXPECT_EQ(result, 2);
    EXPECT_EQ(info, nullptr);
    // A later request builds the information after all.
    ASSERT_EQ(SQLFetchDataFileInfo(file.get(), 0, &info, 0), 0);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->fieldCount, 4);
    SQLFreeDataFileInfo(&info, 0);
  }
}

TEST_F(DataFileInfoTest, IndexListBuiltSoFarStaysOnFailure) {
  OpenedDataFile file(kMixedFields);
  DataFileInfo* info = nullptr;
  ASSERT_EQ(SQLFetchDataFileInfo(file.get(), 0, &info, 0), 0);
  for (long n = 1;; ++n) {
    SCOPED_TRACE(n);
    IndexList* list = reinterpret_cast<IndexList*>(0x1);
    heap_testing::FailAllocation(n);
    const std::int32_t result = SQLFetchDataFileIndexInfo(0, info, &list, 0);
    const bool fired = heap_testing::FaultFired();
    heap_testing::FailAllocation(0);
    if (!fired) {
      EXPECT_EQ(result, 0);
      EXPECT_EQ(list->count, 4);
      SQLFreeDataFileIndexInfo(&list, 0);
      break;
    }
    EXPECT_EQ(result, 2);
    if (n == 1) EXPECT_EQ(list, nullptr);
    else ASSERT_NE(list, nullptr);
    SQLFreeDataFileIndexInfo(&list, 0);
  }
  SQLFreeDataFileInfo(&info, 0);
}

TEST_F(DataFileInfoTest, TableParametersAreNeverMadeButFreed) {
  EXPECT_EQ(SQLFetchTableParamInfo(0, 0, 0), 0);
  EXPECT_EQ(SQLPromptForTableParams(0, 0, 0), 0);
  TableParamInfo* none = nullptr;
  EXPECT_EQ(SQLFreeTableParamInfo(&none, 0), 0);
  // A record as the report engine builds it: two entries, one slot empty.
  auto* record = static_cast<TableParamInfo*>(HeapAllocateZeroed(sizeof(TableParamInfo)));
  record->entryCount = 3;
  record->entries = static_cast<TableParamEntry**>(HeapAllocateZeroed(3 * sizeof(TableParamEntry*)));
  for (int i : {0, 2}) {
    auto* entry = static_cast<TableParamEntry*>(HeapAllocateZeroed(sizeof(TableParamEntry)));
    entry->firstBlock = HeapAllocate(8);
    entry->secondBlock = HeapAllocate(8);
    record->entries[i] = entry;
  }
  EXPECT_EQ(SQLFreeTableParamInfo(&record, 0), 0);
  EXPECT_EQ(record, nullptr);
}

}  // namespace
}  // namespace r3
