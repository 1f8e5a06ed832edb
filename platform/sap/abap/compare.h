// ABAP comparisons: the comparison type chosen from both operands, and the
// pattern operators CP/NP.
#pragma once

#include <string>

#include "abap/value.h"

namespace abap {

// -1, 0 or 1. Throws RuntimeError when the operands cannot be compared.
int CompareValues(const Value& a, const Value& b);

// CP: '*' any string, '+' any one character, '#' takes the next character
// literally; letter case is ignored elsewhere; trailing blanks do not count.
bool MatchesPattern(const std::string& text, const std::string& pattern);

}  // namespace abap
