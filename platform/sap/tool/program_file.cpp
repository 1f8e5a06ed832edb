// Program files for r3sim run.
#include "program_file.h"

#include <fstream>

#include "system/code_page.h"

namespace r3sim {

bool ReadProgramFile(const std::string& path, std::vector<std::string>& lines, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read " + path;
    return false;
  }
  lines.clear();
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The file is UTF-8 text; the system runs programs in its logon code
    // page.
    line = Utf8ToLatin1(line);
    if (line.size() > kSourceLineLength) {
      error = path + ":" + std::to_string(lines.size() + 1) + ": line is longer than " +
              std::to_string(kSourceLineLength) + " characters";
      return false;
    }
    line.resize(kSourceLineLength, ' ');
    lines.push_back(line);
  }
  if (in.bad()) {
    error = "error reading " + path;
    return false;
  }
  return true;
}

}  // namespace r3sim
