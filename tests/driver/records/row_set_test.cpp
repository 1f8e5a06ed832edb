// A data file's row set: columns from the column entries once it is
// opened, columns from the report engine's field records, and allocation
// failures while making them.
#include <gtest/gtest.h>

#include <cstring>

#include "driver_heap_test.h"
#include "frame/driver_heap.h"
#include "hand_made_row_set.h"
#include "model/row_set.h"

namespace r3 {
namespace {

// A row set named VBAK of two fields and a description without a name,
// before the open has marked it opened.
RowSet* PreparedRowSet() {
  RowSet* rowSet =
      r3test::MakeRowSet("VBAK", {{"MANDT", 'C', 3, ""}, {"NETWR", '$', 8, ""}, {"", '\0', 0, ""}},
                         r3test::RowSetStage::kPrepared);
  EXPECT_NE(rowSet, nullptr);
  return rowSet;
}

using RowSetTest = r3test::DriverHeapTest;

TEST_F(RowSetTest, PrepareMakesSpecsAndEmptySlots) {
  RowSet* rowSet = PreparedRowSet();
  EXPECT_STREQ(rowSet->Name(), "VBAK");
  ASSERT_EQ(rowSet->SpecCount(), 3u);
  EXPECT_EQ(rowSet->Specs()[1].type, 7);
  EXPECT_EQ(rowSet->Specs()[1].size, 8);
  ASSERT_EQ(rowSet->Buffer().ColumnCount(), 3u);
  for (std::uint32_t i = 0; i < 3; ++i) {
    const ValueSlot* slot = rowSet->Buffer().SlotFor(i);
    EXPECT_STREQ(slot->text, "");
    const std::uint32_t isInline = slot->isInline;  // packed: read by value
    EXPECT_EQ(isInline, 1u);
  }
  EXPECT_EQ(rowSet->Buffer().SlotFor(3), nullptr);
  EXPECT_EQ(rowSet->ColumnCount(), 0);
  delete rowSet;
}

TEST_F(RowSetTest, ColumnsComeFromSpecsOnlyOnceOpened) {
  RowSet* rowSet = PreparedRowSet();
  ASSERT_EQ(rowSet->BuildColumns(), kOk);
  ASSERT_EQ(rowSet->ColumnCount(), 3);
  EXPECT_STREQ(rowSet->ColumnAt(0)->Name(), "") << "not opened: nothing copied";
  EXPECT_EQ(rowSet->ColumnAt(0)->type, 255);

  rowSet->opened = 1;
  ASSERT_EQ(rowSet->BuildColumns(), kOk);
  EXPECT_STREQ(rowSet->ColumnAt(0)->Name(), "MANDT");
  EXPECT_EQ(rowSet->ColumnAt(0)->type, 11);
  EXPECT_EQ(rowSet->ColumnAt(0)->size, 4);
  EXPECT_EQ(rowSet->ColumnAt(0)->displayLength, 4);
  EXPECT_EQ(rowSet->ColumnAt(0)->altType, 11);
  EXPECT_STREQ(rowSet->ColumnAt(1)->Name(), "NETWR");
  EXPECT_STREQ(rowSet->ColumnAt(2)->Name(), "") << "a spec without a name ends the copying";

  FieldInfo info{};
  rowSet->ColumnAt(1)->ToFieldInfo(info, 4);
  EXPECT_EQ(info.valueType, 7);
  EXPECT_EQ(info.valueSize, 8);
  EXPECT_EQ(info.displayOffset, 4);
  EXPECT_EQ(info.displayLength, 19) << "the 15 digits of a currency amount with sign, point and leading zero";
  EXPECT_EQ(info.word14, 1);
  delete rowSet;
}

TEST_F(RowSetTest, ColumnsFromFieldRecordsAndFailures) {
  RowSet rowSet;
  char name[] = "KUNNR";
  char text[] = "Customer";
  FieldInfo infos[2] = {};
  infos[0].name = name;
  infos[0].valueType = 11;
  infos[0].valueSize = 11;
  infos[0].altType = 11;
  infos[0].displayLength = 11;
  infos[0].description = text;
  ASSERT_EQ(rowSet.LoadColumns(infos, 2), kOk);
  ASSERT_EQ(rowSet.ColumnCount(), 2);
  EXPECT_STREQ(rowSet.ColumnAt(0)->Name(), "KUNNR");
  EXPECT_EQ(rowSet.ColumnAt(0)->description, text);
  EXPECT_EQ(rowSet.ColumnAt(1)->type, 0);

  for (long n = 1; n <= 4; ++n) {
    SCOPED_TRACE(n);
    heap_testing::FailAllocation(n);
    EXPECT_EQ(rowSet.LoadColumns(infos, 2), kOutOfMemory);
    heap_testing::FailAllocation(0);
    EXPECT_EQ(rowSet.ColumnCount(), 0);
  }
}

}  // namespace
}  // namespace r3
