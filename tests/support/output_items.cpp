#include "output_items.h"

#include <gtest/gtest.h>

#include <cctype>

namespace r3test {

std::vector<std::string> DecodeItems(const std::vector<std::string>& lines) {
  std::vector<std::string> values;
  for (const std::string& raw : lines) {
    const std::size_t end = raw.find_last_not_of(' ');
    const std::string line = end == std::string::npos ? "" : raw.substr(0, end + 1);
    std::size_t pos = 0;
    while (pos < line.size()) {
      std::size_t length = 0;
      while (pos < line.size() && std::isdigit(static_cast<unsigned char>(line[pos]))) {
        length = length * 10 + static_cast<std::size_t>(line[pos++] - '0');
      }
      if (pos >= line.size() || line[pos] != ':' || pos + 1 + length >= line.size() ||
          line[pos + 1 + length] != ':') {
        ADD_FAILURE() << "malformed item at " << pos << " of output line: " << line;
        return values;
      }
      values.push_back(line.substr(pos + 1, length));
      pos += length + 2;
    }
  }
  return values;
}

std::vector<std::string> Records(const std::vector<std::string>& values, std::size_t first, std::size_t n) {
  std::vector<std::string> records;
  for (std::size_t i = first; i + n <= values.size(); i += n) {
    std::string record = values[i];
    for (std::size_t j = 1; j < n; ++j) record += "|" + values[i + j];
    records.push_back(record);
  }
  if (first <= values.size() && (values.size() - first) % n != 0) ADD_FAILURE() << "values left over";
  return records;
}

}  // namespace r3test
