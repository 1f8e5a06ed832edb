// The memo store's file and the memo exports: values read back byte for
// byte at the offsets their appends reported, owner-only files that are gone
// with their store, a store without a file, and references from the report
// engine that name no value.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "frame/driver_heap.h"
#include "interface/exports.h"
#include "model/data_file_handle.h"
#include "model/memo_store.h"
#include "model/query_state.h"
#include "records/memo_fetch.h"
#include "model/memo_store.h"
#include "temporary_folder.h"
#include "win32_testing.h"

namespace {

// A temporary directory of the test's own as TMPDIR, with no umask, so that
// a file's permissions are those it was made with.
class MemoStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmpdir_.Made());
    oldMask_ = umask(0);
    win32_testing::Reset();
    blocksBefore_ = r3::heap_testing::LiveBlocks();
  }
  void TearDown() override {
    r3::heap_testing::FailAllocation(0);
    win32_testing::Reset();  // lifts the disk faults a test armed
    EXPECT_EQ(r3::heap_testing::LiveBlocks(), blocksBefore_) << "driver blocks leaked";
    EXPECT_EQ(win32_testing::OpenFileCount(), 0) << "a file was left open";
    EXPECT_EQ(Files(), std::vector<std::string>{}) << "a memo file was left behind";
    umask(oldMask_);
  }

  std::vector<std::string> Files() const { return tmpdir_.Files(); }

  r3test::TemporaryFolder tmpdir_{"r3memo"};
  mode_t oldMask_ = 0;
  long blocksBefore_ = 0;
};

std::string ReadBack(r3::MemoStore& store, std::uint32_t count, std::uint32_t offset) {
  std::string text(count, '\0');
  std::uint32_t read = 99;
  if (store.ReadAt(text.data(), count, offset, &read) == 0) {
    EXPECT_EQ(read, 0u);
    return "(failed)";
  }
  text.resize(read);
  return text;
}

TEST_F(MemoStoreTest, ValuesComeBackAtTheOffsetsTheirAppendsReported) {
  r3::MemoStore* store = r3::HeapNew<r3::MemoStore>();
  ASSERT_NE(store, nullptr);
  ASSERT_TRUE(store->HasFile());
  const std::string path = store->Path();
  EXPECT_EQ(path.rfind(tmpdir_.Path() + "/mem", 0), 0u) << path;  // the system keeps three letters of the prefix
  struct stat info {};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u) << "only the owner may read the memo file";

  const std::string first(300, 'a');
  const std::string second = std::string(399, 'b') + "\xE4";
  std::uint32_t written = 0, offset = 99;
  ASSERT_EQ(store->Append(first.c_str(), 301, &written, &offset), 1);
  EXPECT_EQ(written, 301u);
  EXPECT_EQ(offset, 0u);
  ASSERT_EQ(store->Append(second.c_str(), 401, &written, &offset), 1);
  EXPECT_EQ(written, 401u);
  EXPECT_EQ(offset, 301u);
  EXPECT_EQ(store->Size(), 702u);
  EXPECT_EQ(ReadBack(*store, 401, 301), second + '\0');
  EXPECT_EQ(ReadBack(*store, 301, 0), first + '\0');
  EXPECT_EQ(ReadBack(*store, 800, 700), std::string("\xE4") + '\0') << "a read stops at the end";
  EXPECT_EQ(ReadBack(*store, 10, 702), "(failed)") << "nothing to read at the end";

  ASSERT_EQ(store->Append("x", 0, &written, &offset), 0) << "an empty append writes nothing";
  EXPECT_EQ(written, 0u);
  EXPECT_EQ(offset, 0u);
  r3::HeapDelete(store);
  EXPECT_NE(access(path.c_str(), F_OK), 0) << "the file outlived its store";
}

TEST_F(MemoStoreTest, AStoreWithoutAFileAppendsAndReadsNothing) {
  setenv("TMPDIR", (tmpdir_.Path() + "/missing").c_str(), 1);
  r3::MemoStore* store = r3::HeapNew<r3::MemoStore>();
  ASSERT_NE(store, nullptr);
  EXPECT_FALSE(store->HasFile());
  EXPECT_EQ(std::string(store->Failure()),
            "Cannot create a memo file for long texts in " + tmpdir_.Path() + "/missing/.");
  std::uint32_t written = 7, offset = 7;
  EXPECT_EQ(store->Append("abc", 4, &written, &offset), 0);
  EXPECT_EQ(written, 0u);
  EXPECT_EQ(offset, 0u);
  EXPECT_EQ(ReadBack(*store, 4, 0), "(failed)");
  r3::HeapDelete(store);
}

TEST_F(MemoStoreTest, AValueTheDiskCannotHoldWholeIsNotStored) {
  r3::MemoStore* store = r3::HeapNew<r3::MemoStore>();
  ASSERT_NE(store, nullptr);
  std::uint32_t written = 7, offset = 7;
  win32_testing::SetFreeDiskSpace(8);
  ASSERT_EQ(store->Append("abcde", 5, &written, &offset), 1);
  struct Case {
    const char* what;
    const char* bytes;
    std::uint32_t count;
  };
  for (const Case& c : {Case{"only part of it fits", "fghij", 5}, Case{"nothing fits", "k", 1}}) {
    written = offset = 7;
    EXPECT_EQ(store->Append(c.bytes, c.count, &written, &offset), 0) << c.what;
    EXPECT_EQ(written, 0u) << c.what;
    EXPECT_EQ(offset, 0u) << c.what;
  }
  win32_testing::SetFreeDiskSpace(-1);
  ASSERT_EQ(store->Append("lmn", 3, &written, &offset), 1);
  EXPECT_EQ(ReadBack(*store, 3, offset), "lmn") << "a value after a full disk lands where its append said";
  EXPECT_EQ(ReadBack(*store, 5, 0), "abcde");
  r3::HeapDelete(store);
}

TEST_F(MemoStoreTest, NoFileIsLeftWhenThePathCannotBeKept) {
  r3::heap_testing::FailAllocation(2);  // the store, then its path
  r3::MemoStore* store = r3::HeapNew<r3::MemoStore>();
  ASSERT_NE(store, nullptr);
  EXPECT_TRUE(r3::heap_testing::FaultFired());
  EXPECT_FALSE(store->HasFile());
  EXPECT_EQ(Files(), std::vector<std::string>{});
  r3::HeapDelete(store);
}

// A data file whose query has a memo store in column 1 of 3 holding two
// values, as the row fetch leaves them.
class MemoFetchTest : public MemoStoreTest {
 protected:
  void SetUp() override {
    MemoStoreTest::SetUp();
    state_ = r3::HeapNew<r3::QueryState>();
    state_->memoStores = static_cast<r3::MemoStore**>(r3::HeapAllocateZeroed(3 * sizeof(r3::MemoStore*)));
    state_->memoSlotCount = 3;
    state_->memoStores[1] = r3::HeapNew<r3::MemoStore>();
    r3::AttachQueryState(dataFile_, state_);
    std::uint32_t written = 0, offset = 0;
    state_->memoStores[1]->Append(first_.c_str(), 5, &written, &offset);
    state_->memoStores[1]->Append(second_.c_str(), 5, &written, &offset);
  }
  void TearDown() override {
    r3::AttachQueryState(dataFile_, nullptr);
    MemoStoreTest::TearDown();
  }

  // What the fetch export hands out for ref: its result and text.
  std::pair<int, std::string> Fetch(r3::MemoRef ref) {
    char* text = reinterpret_cast<char*>(0x1);
    int result = SQLFetchPersistentMemoField(&dataFile_, &ref, &text, 0);
    std::string got = text == nullptr ? "(null)" : text;
    EXPECT_EQ(SQLFreePersistentMemoField(0, &text, 0), 0);
    return {result, got};
  }

  std::string first_ = "f\xFCnf";  // 4 characters and the NUL at offset 0
  std::string second_ = "vier";  // at offset 5
  r3::DataFileHandle dataFile_;
  r3::QueryState* state_ = nullptr;
};

TEST_F(MemoFetchTest, ReferencesGiveTheirTextAndForgedOnesNone) {
  using Result = std::pair<int, std::string>;
  EXPECT_EQ(Fetch({1, 5, 0}), (Result{0, "f\xFCnf"}));
  EXPECT_EQ(Fetch({1, 5, 5}), (Result{0, "vier"}));
  EXPECT_EQ(Fetch({1, 2, 0}), (Result{0, "f\xFC"})) << "ends with a NUL where the reference ends";
  EXPECT_EQ(Fetch({1, 0, 0}), (Result{0, "(null)"})) << "nothing was stored";
  EXPECT_EQ(Fetch({0, 5, 0}), (Result{0, "(null)"})) << "a column without a store";
  EXPECT_EQ(Fetch({3, 5, 0}), (Result{0, "(null)"})) << "a column outside the query";
  EXPECT_EQ(Fetch({0xFFFF, 5, 0}), (Result{0, "(null)"}));
  EXPECT_EQ(Fetch({1, 0xFFFFFFFFu, 0}), (Result{0, "(null)"})) << "more than the file holds";
  EXPECT_EQ(Fetch({1, 2, 9}), (Result{0, "(null)"})) << "past the end of the file";
  EXPECT_EQ(Fetch({1, 1, 10}), (Result{0, "(null)"}));
  EXPECT_EQ(Fetch({1, 1, 0xFFFFFFFFu}), (Result{0, "(null)"}));

  r3::DataFileHandle unqueried;
  r3::MemoRef ref{1, 5, 0};
  char* text = reinterpret_cast<char*>(0x1);
  EXPECT_EQ(SQLFetchPersistentMemoField(&unqueried, &ref, &text, 0), 0);
  EXPECT_EQ(text, nullptr);
  text = reinterpret_cast<char*>(0x1);
  EXPECT_EQ(SQLFetchPersistentMemoField(nullptr, &ref, &text, 0), 0);
  EXPECT_EQ(text, nullptr);
  EXPECT_EQ(SQLFetchPersistentMemoField(&dataFile_, &ref, nullptr, 0), 7);
}

TEST_F(MemoFetchTest, NoMemoryForTheTextOrAFailedReadGivesTwoAndNoText) {
  using Result = std::pair<int, std::string>;
  r3::heap_testing::FailAllocation(1);
  EXPECT_EQ(Fetch({1, 5, 0}), (Result{2, "(null)"}));
  win32_testing::FailFileReadAt(1);
  EXPECT_EQ(Fetch({1, 5, 5}), (Result{2, "(null)"})) << "a value that is not read back is no empty value";
  EXPECT_EQ(Fetch({1, 5, 5}), (Result{0, "vier"}));
}

TEST_F(MemoFetchTest, TheFreeShowsTheWaitCursorAndLeavesTheCallersPointer) {
  r3::MemoRef ref{1, 5, 0};
  char* text = nullptr;
  ASSERT_EQ(SQLFetchPersistentMemoField(&dataFile_, &ref, &text, 0), 0);
  ASSERT_NE(text, nullptr);
  const long live = r3::heap_testing::LiveBlocks();
  const HCURSOR before = win32_testing::CurrentCursor();
  const std::size_t changes = win32_testing::CursorChanges().size();
  EXPECT_EQ(SQLFreePersistentMemoField(0, &text, 0), 0);
  EXPECT_EQ(r3::heap_testing::LiveBlocks(), live - 1);
  EXPECT_NE(text, nullptr) << "the caller's pointer is the caller's";
  const std::vector<HCURSOR> shown(win32_testing::CursorChanges().begin() + static_cast<long>(changes),
                                   win32_testing::CursorChanges().end());
  EXPECT_EQ(shown, (std::vector<HCURSOR>{win32_testing::WaitCursor(), before}));
  char* none = nullptr;
  EXPECT_EQ(SQLFreePersistentMemoField(0, &none, 0), 0);
  EXPECT_EQ(SQLFreePersistentMemoField(0, nullptr, 0), 0);
  EXPECT_EQ(r3::heap_testing::LiveBlocks(), live - 1);
}

TEST(MemoExports, FixedAnswersOfTheUnusedMemoCalls) {
  EXPECT_EQ(SQLFetchMemoField(1, 2, 3), 8);
  EXPECT_EQ(SQLFreeMemoField(1, 2), 8);
}

}  // namespace
