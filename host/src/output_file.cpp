#include "output_file.h"

#include "driver_error.h"
#include "text_encoding.h"

namespace host {

OutputFile::OutputFile(const std::string& name, std::ostream& standard) : name_(name), standard_(standard) {
  if (name_.empty()) return;
  final_ = PathFromUtf8(name_);
  partial_ = PathFromUtf8(name_ + ".partial");
  file_.open(partial_, std::ios::binary | std::ios::trunc);
  if (!file_) throw HostError("cannot write the file " + name_ + ".partial");
}

OutputFile::~OutputFile() {
  if (name_.empty() || committed_) return;
  file_.close();
  std::error_code ignored;
  std::filesystem::remove(partial_, ignored);
}

void OutputFile::Commit() {
  stream().flush();
  if (name_.empty()) return;
  file_.close();
  if (!file_) throw HostError("cannot write the file " + name_ + ".partial");
  std::error_code error;
  std::filesystem::rename(partial_, final_, error);
  if (error) throw HostError("cannot put the output in place as " + name_ + ": " + error.message());
  committed_ = true;
}

}  // namespace host
