// A failure the driver answered: the step, the result code and the driver's
// error text, as one line.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace host {

class DriverError : public std::runtime_error {
 public:
  // errorText: the driver's text, possibly several lines; may be empty.
  DriverError(const std::string& step, std::int32_t result, const std::string& errorText);
  std::int32_t result() const { return result_; }

 private:
  std::int32_t result_;
};

// A failure of the host itself (a bad argument, a name that is not there).
class HostError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What was typed (or saved in a report file) does not read as r3report's
// grammar: found before anything is asked of the driver.
class UsageError : public HostError {
 public:
  using HostError::HostError;
};

// The driver's error text on one line: line breaks become "; ", blanks
// around them go.
std::string OneLine(const std::string& text);

// Throws DriverError unless result is 0.
void Check(const char* step, std::int32_t result, const char* errorText = "");

}  // namespace host
