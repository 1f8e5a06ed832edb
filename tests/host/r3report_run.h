// Running the r3report program in the host tests: with pipes (standard
// output and error kept, standard input empty) or on a terminal of its own,
// and reading CSV answers and SQL on the demo system to compare them with.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <string>
#include <vector>

namespace r3test {

using Row = std::vector<std::string>;
using Rows = std::vector<Row>;

// A scratch folder of the test process, removed when the process ends.
const std::string& ScratchFolder();

struct Result {
  int status = -1;
  std::string out, err;
};

// Runs r3report with these changes to the test's environment: "NAME=value"
// sets a variable, "NAME" alone removes it.
Result R3reportIn(const std::vector<std::string>& environment, const std::vector<std::string>& args);

// Runs r3report with the password and the system in the environment.
Result R3report(const std::vector<std::string>& args, const std::string& password = "demo");
Result R3reportOn(const std::string& system, const std::vector<std::string>& args);

// RFC 4180 records: quoted fields may hold commas, quotes and line breaks.
Rows ParseCsv(const std::string& text);
// The records of a CSV answer without its heading line, sorted.
Rows Records(const Result& result);
// The rows of an SQL query on the demo system file, sorted.
Rows Sql(const std::string& query);

std::vector<std::string> With(std::vector<std::string> args, const std::vector<std::string>& more);

// r3report on a terminal (a pseudo-terminal) of the given width, with the
// environment changed as for R3reportIn; standard output and error both go
// to the terminal.
class OnTerminal {
 public:
  OnTerminal(const std::vector<std::string>& environment, const std::vector<std::string>& args,
             unsigned short columns = 80);
  ~OnTerminal();
  OnTerminal(const OnTerminal&) = delete;
  OnTerminal& operator=(const OnTerminal&) = delete;

  // Reads what the program writes until text appears (true) or it ends or
  // some seconds pass (false).
  bool WaitFor(const std::string& text);
  // Until the terminal's settings satisfy done, for a few seconds.
  bool WaitForSettings(bool (*done)(const termios&));
  void Type(const std::string& keys);
  // Waits for the program's end and reads the rest; its wait status.
  int Finish();
  termios Settings() const;
  // What was written, line ends as the terminal made them (CR LF).
  const std::string& screen() const { return screen_; }

 private:
  bool Drain(int milliseconds);
  int master_ = -1, slave_ = -1;
  pid_t pid_ = -1;
  int status_ = -1;
  std::string screen_;
};

}  // namespace r3test
