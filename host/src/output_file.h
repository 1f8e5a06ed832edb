// Where a command's output goes: standard output, or a file named with
// --output that is written beside its place and put there only once the
// output is whole, so that a report that fails leaves an earlier file as
// it was.
#pragma once

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

namespace host {

class OutputFile {
 public:
  // An empty name: standard.
  OutputFile(const std::string& name, std::ostream& standard);
  // Removes the partial file unless Commit was called.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  std::ostream& stream() { return name_.empty() ? standard_ : file_; }
  // Flushes the output and puts the file in its place; throws HostError
  // when it could not be written.
  void Commit();

 private:
  std::string name_;
  std::ostream& standard_;
  std::filesystem::path final_, partial_;
  std::ofstream file_;
  bool committed_ = false;
};

}  // namespace host
