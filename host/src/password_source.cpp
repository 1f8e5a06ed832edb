#include "password_source.h"

#include <fstream>

#include "console.h"
#include "driver_error.h"
#include "text_encoding.h"

namespace host {

std::string ReadPassword(const PasswordSource& source, const std::string& user) {
  if (!source.variable.empty()) {
    if (std::optional<std::string> value = EnvironmentValue(source.variable)) return *value;
  }
  if (!source.file.empty()) {
    std::ifstream in(PathFromUtf8(source.file));
    if (!in) throw HostError("cannot read the password file " + source.file);
    std::string password;
    std::getline(in, password);
    if (!password.empty() && password.back() == '\r') password.pop_back();
    return password;
  }
  if (std::optional<std::string> typed = ReadSecretLine("Password for " + user + ": ")) return *typed;
  // An empty password would only come back as a wrong one.
  const std::string variable = source.variable.empty() ? "a variable named by --password-env" : source.variable;
  throw UsageError("no password given: set " + variable + ", name a file whose first line is the password with --password-file FILE, or run r3report "
                   "on a terminal to be asked for it");
}

}  // namespace host
