// The program fixtures of tests/fixtures/: the ABAP programs the driver
// sends, kept once as files that every suite reads.
#pragma once

#include <string>
#include <vector>

namespace r3test {

inline constexpr std::size_t kSourceLineLength = 72;

// The text of tests/fixtures/<relativePath>; a missing file fails the
// current test and gives "".
std::string FixtureText(const std::string& relativePath);

// Program text as source lines: split at line breaks, each padded to 72
// characters; a longer line fails the current test and is cut.
std::vector<std::string> ProgramLines(const std::string& text);

// A whole program of tests/fixtures/programs/ as source lines.
std::vector<std::string> FixtureProgram(const std::string& fileName);

}  // namespace r3test
