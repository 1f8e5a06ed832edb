// CSV as RFC 4180 has it: records of comma-separated fields, a field in
// double quotes may hold commas, line breaks and doubled quotes. Lines end
// with CR LF or LF; a UTF-8 byte order mark at the start is passed over.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace r3sim {

struct CsvRecord {
  int line = 0;  // the line the record starts on, from 1
  std::vector<std::string> fields;
};

// Splits text into records; empty lines are passed over. On a quote out
// of place, or a quoted field that never ends, returns false with error
// naming the line.
bool ParseCsv(std::string_view text, std::vector<CsvRecord>& records, std::string& error);

}  // namespace r3sim
