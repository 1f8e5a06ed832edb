// A folder of the test's own that stands as the temporary folder (TMPDIR)
// while it lives, so that the memo files and temporary files a test makes
// land where it can count them and nowhere else.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace r3test {

class TemporaryFolder {
 public:
  // Makes /tmp/<prefix>_XXXXXX and points TMPDIR at it; a failure fails the
  // current test and leaves TMPDIR and Path() as they were (empty).
  explicit TemporaryFolder(const char* prefix);
  // Puts TMPDIR back as it was (unset when it was unset), removes the files
  // left in the folder and the folder.
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  bool Made() const { return !path_.empty(); }
  const std::string& Path() const { return path_; }
  // The names of the files in the folder now, in no particular order.
  std::vector<std::string> Files() const;

 private:
  std::string path_;
  std::optional<std::string> savedTmpdir_;
};

}  // namespace r3test
