// Where the logon password comes from: never the command line.
#pragma once

#include <string>

namespace host {

struct PasswordSource {
  std::string variable = "R3_PASSWORD";  // environment variable, used when set
  std::string file;                      // else the first line of this file
};

// From the variable, else the file, else a prompt without echo on the
// terminal. Throws UsageError, saying how to give one, when there is none
// of them, and HostError when the file cannot be read.
std::string ReadPassword(const PasswordSource& source, const std::string& user);

}  // namespace host
