// The database name, join options and bitmap base name: what each Fetch
// hands out, what its Free releases, and the out-of-memory answers.
#include <dlfcn.h>

#include <string>

#include "frame/process_state.h"
#include "frame_test_support.h"
#include "interface/exports.h"

namespace r3::testing {
namespace {

using PresentationTest = FrameTest;

char* const kUnset = reinterpret_cast<char*>(0x1);

TEST_F(PresentationTest, DatabaseNameIsOneEntry) {
  char* names[3] = {nullptr, kUnset, kUnset};
  Guarded<std::uint16_t> count;
  ASSERT_EQ(SQLFetchDatabaseNameVer17(names, 0, count.get(), 0, 0), kOk);
  EXPECT_TRUE(count.Holds(1));
  EXPECT_STREQ(names[0], "SAP Table or Cluster via RFC");
  EXPECT_EQ(names[1], kUnset);

  char* handedOut = names[0];
  EXPECT_EQ(SQLFreeDatabaseNameVer17(names, 1, 0), kOk);
  EXPECT_EQ(names[0], handedOut) << "freeing database names leaves the pointers";
}

TEST_F(PresentationTest, FreeingDatabaseNamesSkipsNullEntriesAndReadsTheLowHalf) {
  char* names[2] = {nullptr, nullptr};
  std::uint16_t count = 0;
  ASSERT_EQ(SQLFetchDatabaseNameVer17(names, 0, &count, 0, 0), kOk);
  // Count 2 in the low half, garbage above it: entry 1 is null and skipped.
  EXPECT_EQ(SQLFreeDatabaseNameVer17(names, 0x7FFF0002, 0), kOk);
}

TEST_F(PresentationTest, DatabaseNameOutOfMemory) {
  char* names[1] = {kUnset};
  std::uint16_t count = 9;
  heap_testing::FailAllocation(1);
  EXPECT_EQ(SQLFetchDatabaseNameVer17(names, 0, &count, 0, 0), kOutOfMemory);
  EXPECT_EQ(names[0], nullptr);
  EXPECT_EQ(count, 0);
}

TEST_F(PresentationTest, JoinOptionsComeFromTheStringTable) {
  struct Expected {
    std::uint16_t code;
    const char* text;
  };
  const Expected expected[7] = {
      {kEqualJoin, "=    Equal Join"},        {kLeftOuterJoin, "*=    Left Outer Join"},
      {kGreaterJoin, ">    Greater Than"},   {kLessJoin, "<    Less Than"},
      {kGreaterOrEqualJoin, ">=    Greater or Equal"}, {kLessOrEqualJoin, "<=    Less or Equal"},
      {kNotEqualJoin, "<>    Not Equal"},
  };
  JoinOptionRecord* records[8];
  for (auto& r : records) r = reinterpret_cast<JoinOptionRecord*>(kUnset);
  Guarded<std::uint16_t> count;
  ASSERT_EQ(SQLFetchJoinOptionInfo(records, 0, count.get(), 0), kOk);
  ASSERT_TRUE(count.Holds(7));
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE(i);
    ASSERT_NE(records[i], nullptr);
    EXPECT_EQ(records[i]->code, expected[i].code);
    EXPECT_STREQ(records[i]->text, expected[i].text);
  }
  EXPECT_EQ(records[7], reinterpret_cast<JoinOptionRecord*>(kUnset)) << "room is for 7";

  EXPECT_EQ(SQLFreeJoinOptionInfo(records, 7, 0), kOk);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(records[i], nullptr) << "entry " << i;
}

// Whichever record the heap refuses, nothing is handed out and nothing stays
// allocated.
TEST_F(PresentationTest, JoinOptionsOutOfMemoryAtEachRecord) {
  for (long failing = 1; failing <= 7; ++failing) {
    SCOPED_TRACE(failing);
    long before = heap_testing::LiveBlocks();
    JoinOptionRecord* records[7];
    for (auto& r : records) r = reinterpret_cast<JoinOptionRecord*>(kUnset);
    std::uint16_t count = 9;
    heap_testing::FailAllocation(failing);
    EXPECT_EQ(SQLFetchJoinOptionInfo(records, 0, &count, 0), kOutOfMemory);
    EXPECT_TRUE(heap_testing::FaultFired());
    EXPECT_EQ(count, 0);
    for (int i = 0; i < failing; ++i) EXPECT_EQ(records[i], nullptr) << "entry " << i;
    EXPECT_EQ(heap_testing::LiveBlocks(), before);
  }
}

TEST_F(PresentationTest, BitmapBaseNameAndTheDriversModule) {
  void* module = nullptr;
  char* base = nullptr;
  ASSERT_EQ(SQLFetchDatabasebitmap(&module, &base, 0), kOk);
  ASSERT_NE(base, nullptr);
  EXPECT_STREQ(base, "SAPBMP");
  // The block has the 50 bytes the report engine may use.
  std::memset(base, 'x', 49);

  Dl_info info{};
  ASSERT_NE(dladdr(reinterpret_cast<void*>(&SQLFetchDatabasebitmap), &info), 0);
  EXPECT_EQ(module, info.dli_fbase) << "the module that holds the driver";
  EXPECT_EQ(module, static_cast<void*>(DriverModule()));

  EXPECT_EQ(SQLFreeDatabasebitmap(&base, 0), kOk);
  EXPECT_EQ(base, nullptr);
}

TEST_F(PresentationTest, BitmapBaseNameOutOfMemory) {
  void* module = nullptr;
  char* base = kUnset;
  heap_testing::FailAllocation(1);
  EXPECT_EQ(SQLFetchDatabasebitmap(&module, &base, 0), kOutOfMemory);
  EXPECT_EQ(base, nullptr);
  EXPECT_EQ(SQLFreeDatabasebitmap(&base, 0), kOk);
}

TEST_F(PresentationTest, NullArgumentsAreRefusedOrIgnored) {
  std::uint16_t count = 0;
  char* base = nullptr;
  EXPECT_EQ(SQLFetchDatabaseNameVer17(nullptr, 0, &count, 0, 0), kInvalidArgument);
  EXPECT_EQ(SQLFetchJoinOptionInfo(nullptr, 0, &count, 0), kInvalidArgument);
  EXPECT_EQ(SQLFetchDatabasebitmap(nullptr, &base, 0), kInvalidArgument);
  EXPECT_EQ(SQLFreeDatabaseNameVer17(nullptr, 1, 0), kOk);
  EXPECT_EQ(SQLFreeJoinOptionInfo(nullptr, 7, 0), kOk);
  EXPECT_EQ(SQLFreeDatabasebitmap(nullptr, 0), kOk);
}

}  // namespace
}  // namespace r3::testing
