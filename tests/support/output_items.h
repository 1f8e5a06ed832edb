// Reads the <length>:<value>: items of program output lines, strictly.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace r3test {

// The values of the items in output lines (blank-filled at the end), in
// order. A line that does not consist of whole items fails the current test;
// the values read before the fault are returned.
std::vector<std::string> DecodeItems(const std::vector<std::string>& lines);

// Values taken n at a time from first on, each group joined with "|"; values
// left over fail the current test.
std::vector<std::string> Records(const std::vector<std::string>& values, std::size_t first, std::size_t n);

}  // namespace r3test
