// An RFC 4180 reader.
#include "csv_file.h"

namespace r3sim {

bool ParseCsv(std::string_view text, std::vector<CsvRecord>& records, std::string& error) {
  records.clear();
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  int line = 1;
  size_t i = 0;
  while (i < text.size()) {
    CsvRecord record;
    record.line = line;
    if (text[i] == '\n' || text.substr(i, 2) == "\r\n") {  // an empty line
      i += text[i] == '\n' ? 1 : 2;
      ++line;
      continue;
    }
    bool endOfRecord = false;
    while (!endOfRecord) {
      std::string field;
      if (i < text.size() && text[i] == '"') {
        int opened = line;
        ++i;
        for (;;) {
          if (i >= text.size()) {
            error = "line " + std::to_string(opened) + ": a quoted field does not end";
            return false;
          }
          if (text[i] == '"') {
            if (i + 1 < text.size() && text[i + 1] == '"') {
              field += '"';
              i += 2;
              continue;
            }
            ++i;
            break;
          }
          if (text[i] == '\n') ++line;
          field += text[i++];
        }
      } else {
        while (i < text.size() && text[i] != ',' && text[i] != '\n' && text.substr(i, 2) != "\r\n") {
          if (text[i] == '"') {
            error = "line " + std::to_string(line) + ": a quote inside a field that does not start with one";
            return false;
          }
          field += text[i++];
        }
      }
      record.fields.push_back(std::move(field));
      if (i >= text.size()) {
        endOfRecord = true;
      } else if (text[i] == ',') {
        ++i;
      } else if (text[i] == '\n' || text.substr(i, 2) == "\r\n") {
        i += text[i] == '\n' ? 1 : 2;
        ++line;
        endOfRecord = true;
      } else {
        error = "line " + std::to_string(line) + ": characters after the closing quote of a field";
        return false;
      }
    }
    records.push_back(std::move(record));
  }
  return true;
}

}  // namespace r3sim
