// Counting checks in the Windows test programs: each program counts its
// checks, prints every failure as it happens and ends with one summary line
// that the test script reads.
#pragma once

#include <cstdarg>
#include <cstdio>

namespace check_count {

inline int checks = 0;
inline int failures = 0;

// Counts one check; prints what failed, printf-style.
__attribute__((format(printf, 2, 3))) inline void Check(bool ok, const char* format, ...) {
  ++checks;
  if (ok) return;
  ++failures;
  std::va_list args;
  va_start(args, format);
  std::printf("FAIL: ");
  std::vprintf(format, args);
  std::printf("\n");
  va_end(args);
}

// Prints "program: N checks, F failed" and returns the exit status.
inline int Summary(const char* program) {
  std::printf("%s: %d checks, %d failed\n", program, checks, failures);
  return failures == 0 ? 0 : 1;
}

}  // namespace check_count
