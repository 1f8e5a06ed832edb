// Output tables as the generated programs write them: "<length>:<value>:"
// items packed into 1024-character lines, an item that would make its line
// 1024 characters or longer starting the next one.
#pragma once

#include <cstring>
#include <string>

#include "remote/program_output_reader.h"
#include "rfc_api.h"

namespace r3bench {

class OutputWriter {
 public:
  OutputWriter() : table_(ItCreate("KVR_DATA", r3::kOutputLineLength, 0, 0)) {}
  ~OutputWriter() {
    if (table_ != ITAB_NULL) ItDelete(table_);
  }
  OutputWriter(const OutputWriter&) = delete;
  OutputWriter& operator=(const OutputWriter&) = delete;

  void Item(const std::string& value) {
    std::string item = (value.empty() ? "" : std::to_string(value.size())) + ":" + value + ":";
    if (!line_.empty() && line_.size() + item.size() >= r3::kOutputLineLength) Flush();
    line_ += item;
    bytes_ += item.size();
  }

  // Appends the unfinished line and hands the table over.
  ITAB_H Finish() {
    Flush();
    ITAB_H table = table_;
    table_ = ITAB_NULL;
    return table;
  }
  // Characters of all items written.
  std::size_t Bytes() const { return bytes_; }

 private:
  void Flush() {
    if (line_.empty()) return;
    char* line = static_cast<char*>(ItAppLine(table_));
    std::memcpy(line, line_.data(), line_.size());
    line_.clear();
  }
  ITAB_H table_;
  std::string line_;
  std::size_t bytes_ = 0;
};

}  // namespace r3bench
