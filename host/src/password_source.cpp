#include "password_source.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>

#include "driver_error.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <termios.h>
#include <unistd.h>
#endif

namespace host {
namespace {

std::string Prompt(const std::string& user) {
  std::string password;
#if defined(_WIN32)
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode = 0;
  if (!GetConsoleMode(input, &mode)) return "";
  std::fprintf(stderr, "Password for %s: ", user.c_str());
  SetConsoleMode(input, mode & ~static_cast<DWORD>(ENABLE_ECHO_INPUT));
  std::getline(std::cin, password);
  SetConsoleMode(input, mode);
#else
  if (!isatty(STDIN_FILENO)) return "";
  termios saved{};
  if (tcgetattr(STDIN_FILENO, &saved) != 0) return "";
  std::fprintf(stderr, "Password for %s: ", user.c_str());
  termios quiet = saved;
  quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
  std::getline(std::cin, password);
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
#endif
  std::fprintf(stderr, "\n");
  return password;
}

}  // namespace

std::string ReadPassword(const PasswordSource& source, const std::string& user) {
  if (!source.variable.empty()) {
    if (const char* value = std::getenv(source.variable.c_str()); value != nullptr) return value;
  }
  if (!source.file.empty()) {
    std::ifstream in(source.file);
    if (!in) throw HostError("cannot read the password file " + source.file);
    std::string password;
    std::getline(in, password);
    if (!password.empty() && password.back() == '\r') password.pop_back();
    return password;
  }
  return Prompt(user);
}

}  // namespace host
