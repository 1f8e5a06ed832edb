// r3sim run: compile a program file, run its form getdata and print the
// lines it returns.
#pragma once

#include <iosfwd>
#include <string>

namespace r3sim {

struct RunOptions {
  std::string programPath;
  std::string systemPath;  // empty: no system; database statements then fail
  std::string client;
  std::string user;
  std::string language = "E";
  long long maxStatements = 0;  // 0: the runtime's default limit
};

// Prints the returned lines without trailing blanks to out, or the failure
// to err. Returns the exit status: 0 success, 1 the program failed (compile
// error, runtime error, exception), 2 the run could not start.
int RunProgramCommand(const RunOptions& options, std::ostream& out, std::ostream& err);

}  // namespace r3sim
