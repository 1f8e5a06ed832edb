// The wait cursor: current while each marked export runs, the previous one
// again afterwards, also when an exception passes through the guard; the
// other exports leave the cursor alone.
#include <functional>
#include <stdexcept>
#include <vector>

#include "frame/export_guard.h"
#include "frame_test_support.h"

namespace r3::testing {
namespace {

class WaitCursorTest : public FrameTest {
 protected:
  // A cursor other than the wait cursor, current before the call.
  HCURSOR before_ = nullptr;
  void SetUp() override {
    FrameTest::SetUp();
    before_ = win32_testing::ArrowCursor();
    SetCursor(before_);
    startChanges_ = win32_testing::CursorChanges().size();
  }
  // The cursors made current since SetUp, in order.
  std::vector<HCURSOR> Changes() const {
    const auto& all = win32_testing::CursorChanges();
    return std::vector<HCURSOR>(all.begin() + static_cast<long>(startChanges_), all.end());
  }

 private:
  std::size_t startChanges_ = 0;
};

TEST_F(WaitCursorTest, MarkedFrameExportsShowTheWaitCursorForTheirDuration) {
  struct Case {
    const char* name;
    std::function<void()> call;
  };
  char* names[1] = {};
  std::uint16_t count = 0;
  JoinOptionRecord* records[7] = {};
  void* module = nullptr;
  char* base = nullptr;
  const std::vector<Case> cases = {
      {"SQLFetchDatabaseNameVer17",
       [&] {
         SQLFetchDatabaseNameVer17(names, 0, &count, 0, 0);
         SQLFreeDatabaseNameVer17(names, count, 0);
       }},
      {"SQLFetchJoinOptionInfo",
       [&] {
         SQLFetchJoinOptionInfo(records, 0, &count, 0);
         SQLFreeJoinOptionInfo(records, count, 0);
       }},
      {"SQLFetchDatabasebitmap",
       [&] {
         SQLFetchDatabasebitmap(&module, &base, 0);
         SQLFreeDatabasebitmap(&base, 0);
       }},
      {"SQLInitPhysicalDatabase", [] { SQLInitPhysicalDatabase(0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::size_t start = Changes().size();
    c.call();
    std::vector<HCURSOR> changes = Changes();
    std::vector<HCURSOR> expected = {win32_testing::WaitCursor(), before_};
    EXPECT_EQ(std::vector<HCURSOR>(changes.begin() + static_cast<long>(start), changes.end()),
              expected);
    EXPECT_EQ(win32_testing::CurrentCursor(), before_);
  }
}

TEST_F(WaitCursorTest, UnmarkedExportsLeaveTheCursorAlone) {
  std::uint16_t word = 0;
  std::uint32_t dword = 0;
  char* names[1] = {};
  SQLCanFetchDataFileInfo(&word, 0);
  SQLCanBuildIndex(&dword, 0);
  PhysSQLVersionNumber(&word, &word, 0);
  SQLChooseSQLTable(0, 0, 0, 0);
  SQLTermPhysicalDatabase(0);
  SQLFreeDatabaseNameVer17(names, 0, 0);
  EXPECT_TRUE(Changes().empty());
}

TEST_F(WaitCursorTest, TheGuardRestoresThePreviousCursorWhenAnExceptionPasses) {
  bool waitWasCurrent = false;
  try {
    WaitCursor cursor;
    waitWasCurrent = win32_testing::CurrentCursor() == win32_testing::WaitCursor();
    throw std::runtime_error("failure inside an export");
  } catch (const std::runtime_error&) {
  }
  EXPECT_TRUE(waitWasCurrent);
  EXPECT_EQ(win32_testing::CurrentCursor(), before_);
}

TEST_F(WaitCursorTest, ExceptionsBecomeResultCodesWithTheCursorRestored) {
  struct Case {
    const char* name;
    std::function<std::int32_t()> body;
    std::int32_t result;
  };
  const std::vector<Case> cases = {
      {"out of memory", []() -> std::int32_t { throw std::bad_alloc(); }, kOutOfMemory},
      {"any other failure", []() -> std::int32_t { throw std::logic_error("x"); }, kFailed},
      {"no exception", []() -> std::int32_t { return kCancelled; }, kCancelled},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HCURSOR during = nullptr;
    std::int32_t result = RunExportWithWaitCursor([&] {
      during = win32_testing::CurrentCursor();
      return c.body();
    });
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(during, win32_testing::WaitCursor());
    EXPECT_EQ(win32_testing::CurrentCursor(), before_);
  }
}

}  // namespace
}  // namespace r3::testing
