// The fixed-answer exports: the exact bytes each writes and nothing beyond,
// every name of a shared body answering alike, and the unsupported calls.
#include <string>
#include <vector>

#include "frame_test_support.h"
#include "interface/exports.h"

namespace r3::testing {
namespace {

using FixedAnswerTest = FrameTest;

struct WordAnswer {
  const char* name;
  std::int32_t (*call)(std::uint16_t*, R3Unused);
  std::uint16_t value;
};

TEST_F(FixedAnswerTest, SixteenBitAnswersWriteTwoBytes) {
  const std::vector<WordAnswer> cases = {
      {"SQLCanFetchDataFileInfo", SQLCanFetchDataFileInfo, 1},
      {"SQLCanReadRangeOfValues", SQLCanReadRangeOfValues, 1},
      {"SQLCanRecognizeDataFile", SQLCanRecognizeDataFile, 1},
      {"SQLCanFetchNRecurringRecords", SQLCanFetchNRecurringRecords, 0},
      {"SQLCanReadSortedOrder", SQLCanReadSortedOrder, 0},
  };
  for (const WordAnswer& c : cases) {
    SCOPED_TRACE(c.name);
    Guarded<std::uint16_t> answer;
    EXPECT_EQ(c.call(answer.get(), 0x12345678), kOk);
    EXPECT_TRUE(answer.Holds(c.value));
  }
}

TEST_F(FixedAnswerTest, ThirtyTwoBitAnswersWriteFourBytes) {
  Guarded<std::uint32_t> indexInfo;
  EXPECT_EQ(SQLCanFetchDataFileIndexInfo(indexInfo.get(), 0), kOk);
  EXPECT_TRUE(indexInfo.Holds(1));
  Guarded<std::uint32_t> buildIndex;
  EXPECT_EQ(SQLCanBuildIndex(buildIndex.get(), 0), kOk);
  EXPECT_TRUE(buildIndex.Holds(0));
}

TEST_F(FixedAnswerTest, VersionIsOneAndFiftyTwo) {
  Guarded<std::uint16_t> major;
  Guarded<std::uint16_t> minor;
  EXPECT_EQ(PhysSQLVersionNumber(major.get(), minor.get(), 0), kOk);
  EXPECT_TRUE(major.Holds(1));
  EXPECT_TRUE(minor.Holds(52));
}

TEST_F(FixedAnswerTest, LockingAndCompatibilityAnswers) {
  for (auto call : {SQLCanUseFileLocking, SQLCanUseRecordLocking}) {
    Guarded<std::uint16_t> first;
    Guarded<std::uint16_t> second;
    EXPECT_EQ(call(first.get(), second.get(), 0), kOk);
    EXPECT_TRUE(first.Holds(0));
    EXPECT_TRUE(second.Holds(0));
  }
  Guarded<std::uint16_t> a, b, c;
  EXPECT_EQ(SQLServerCompatible(a.get(), b.get(), c.get(), 0), kOk);
  EXPECT_TRUE(a.Holds(1));
  EXPECT_TRUE(b.Holds(1));
  EXPECT_TRUE(c.Holds(0));
}

// The address of a function as the loader resolved it; read back through a
// volatile so that the compiler cannot assume two names differ.
template <class F>
std::uintptr_t Address(F* function) {
  volatile std::uintptr_t address = reinterpret_cast<std::uintptr_t>(function);
  return address;
}

// Names that share a body are one function, not copies that could drift.
TEST_F(FixedAnswerTest, SharedBodiesAreOneFunction) {
  EXPECT_EQ(Address(&SQLCanReadRangeOfValues), Address(&SQLCanFetchDataFileInfo));
  EXPECT_EQ(Address(&SQLCanRecognizeDataFile), Address(&SQLCanFetchDataFileInfo));
  EXPECT_EQ(Address(&SQLCanReadSortedOrder), Address(&SQLCanFetchNRecurringRecords));
  EXPECT_EQ(Address(&SQLCanUseRecordLocking), Address(&SQLCanUseFileLocking));
  EXPECT_EQ(Address(&SQLLogOnSQLServerWithPrivateInfo), Address(&SQLChooseSQLTable));
  EXPECT_EQ(Address(&SQLUseFileLocking), Address(&SQLFreeMemoField));
  EXPECT_EQ(Address(&SQLUseRecordLocking), Address(&SQLFreeMemoField));
  EXPECT_EQ(Address(&SQLPromptForTableParams), Address(&SQLFetchTableParamInfo));
}

TEST_F(FixedAnswerTest, UnsupportedCallsAnswerEightWhateverTheirArguments) {
  const R3Unused junk = static_cast<R3Unused>(0xDEADBEEF);
  for (auto call : {SQLChooseSQLTable, SQLLogOnSQLServerWithPrivateInfo}) {
    EXPECT_EQ(call(0, 0, 0, 0), kNotSupported);
    EXPECT_EQ(call(junk, junk, junk, junk), kNotSupported);
  }
  for (auto call : {SQLFreeMemoField, SQLUseFileLocking, SQLUseRecordLocking}) {
    EXPECT_EQ(call(0, 0), kNotSupported);
    EXPECT_EQ(call(junk, junk), kNotSupported);
  }
  EXPECT_EQ(SQLFetchMemoField(junk, 0, junk), kNotSupported);
}

TEST_F(FixedAnswerTest, NullAnswerPointersAreRefused) {
  std::uint16_t word = 7;
  EXPECT_EQ(PhysSQLVersionNumber(&word, nullptr, 0), kInvalidArgument);
  EXPECT_EQ(word, 7);
  EXPECT_EQ(SQLCanBuildIndex(nullptr, 0), kInvalidArgument);
  EXPECT_EQ(SQLCanFetchDataFileInfo(nullptr, 0), kInvalidArgument);
  EXPECT_EQ(SQLCanUseFileLocking(&word, nullptr, 0), kInvalidArgument);
  EXPECT_EQ(SQLServerCompatible(&word, &word, nullptr, 0), kInvalidArgument);
  EXPECT_EQ(word, 7);
}

TEST_F(FixedAnswerTest, InitAndTermMayBeCalledAnyNumberOfTimes) {
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(SQLInitPhysicalDatabase(0), kOk);
    EXPECT_EQ(SQLTermPhysicalDatabase(0), kOk);
  }
}

}  // namespace
}  // namespace r3::testing
