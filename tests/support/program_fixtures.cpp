#include "program_fixtures.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace r3test {

std::string FixtureText(const std::string& relativePath) {
  const std::string path = std::string(R3_FIXTURES_DIR) + "/" + relativePath;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    ADD_FAILURE() << "no fixture " << path;
    return "";
  }
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> ProgramLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (line.size() > kSourceLineLength) ADD_FAILURE() << "program line longer than 72: " << line;
    line.resize(kSourceLineLength, ' ');
    lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> FixtureProgram(const std::string& fileName) {
  return ProgramLines(FixtureText("programs/" + fileName));
}

}  // namespace r3test
