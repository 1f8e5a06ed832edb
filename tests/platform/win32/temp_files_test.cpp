// Temporary files: the directory comes from TMPDIR, new files are unique
// and only their owner may use them, and the handle calls read back what
// they wrote.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "temporary_folder.h"
#include "win32_testing.h"

namespace {

class TempFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmpdir_.Made());
    oldMask_ = umask(0);  // the file must be owner-only whatever the mask
  }
  void TearDown() override { umask(oldMask_); }

  std::string MakeTempFile() {
    char path[MAX_PATH];
    EXPECT_EQ(GetTempPathA(MAX_PATH, path), tmpdir_.Path().size() + 1);
    char name[MAX_PATH];
    EXPECT_NE(GetTempFileNameA(path, "memo", 0, name), 0u);
    return name;
  }

  r3test::TemporaryFolder tmpdir_{"win32_temp"};
  mode_t oldMask_ = 0;
};

TEST_F(TempFiles, TempPathHonoursTmpdirAndReportsTheSizeItNeeds) {
  char path[MAX_PATH];
  ASSERT_EQ(GetTempPathA(MAX_PATH, path), tmpdir_.Path().size() + 1);
  EXPECT_EQ(std::string(path), tmpdir_.Path() + "/");
  char small[4] = "abc";
  EXPECT_EQ(GetTempPathA(sizeof small, small), tmpdir_.Path().size() + 2);
  EXPECT_STREQ(small, "abc");
}

TEST_F(TempFiles, NewFilesAreUniqueAndOwnerOnly) {
  std::string a = MakeTempFile();
  std::string b = MakeTempFile();
  EXPECT_NE(a, b);
  for (const std::string& name : {a, b}) {
    EXPECT_EQ(name.rfind(tmpdir_.Path() + "/mem", 0), 0u) << name;
    EXPECT_EQ(name.substr(name.size() - 4), ".tmp") << name;
    struct stat st {};
    ASSERT_EQ(stat(name.c_str(), &st), 0) << name;
    EXPECT_EQ(st.st_mode & 0777, 0600u) << name;
    EXPECT_EQ(st.st_size, 0) << name;
    EXPECT_TRUE(DeleteFileA(name.c_str()));
    EXPECT_FALSE(DeleteFileA(name.c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  }
}

TEST_F(TempFiles, HandleCallsAppendAndReadBack) {
  std::string name = MakeTempFile();
  HFILE file = _lopen(name.c_str(), OF_READWRITE);
  ASSERT_NE(file, HFILE_ERROR);
  EXPECT_EQ(win32_testing::OpenFileCount(), 1);
  EXPECT_EQ(_llseek(file, 0, FILE_END), 0);
  EXPECT_EQ(_lwrite(file, "first", 6), 6u);
  EXPECT_EQ(_llseek(file, 0, FILE_END), 6);
  EXPECT_EQ(_lwrite(file, "second", 7), 7u);
  char buffer[16] = {};
  EXPECT_EQ(_llseek(file, 6, FILE_BEGIN), 6);
  EXPECT_EQ(_lread(file, buffer, sizeof buffer), 7u);
  EXPECT_STREQ(buffer, "second");
  EXPECT_EQ(_lclose(file), 0);
  EXPECT_EQ(win32_testing::OpenFileCount(), 0);
  // A handle that is closed, or was never opened, is refused.
  EXPECT_EQ(_lclose(file), HFILE_ERROR);
  EXPECT_EQ(_lwrite(STDOUT_FILENO, "x", 1), static_cast<UINT>(HFILE_ERROR));
  EXPECT_TRUE(DeleteFileA(name.c_str()));
  EXPECT_EQ(_lopen(name.c_str(), OF_READWRITE), HFILE_ERROR);
}

}  // namespace
