// The three ways a program can fail: it does not compile, it dumps while it
// runs, or it raises an exception. Every message names the source line.
#pragma once

#include <string>

namespace abap {

// A syntax or semantic error found while compiling; line counts from 1.
struct CompileError {
  int line = 0;
  std::string message;
  std::string Text() const { return "line " + std::to_string(line) + ": " + message; }
};

// A short dump. code is the runtime error's name (CONVT_NO_NUMBER, ...);
// line is 0 until the interpreter fills in the statement that failed.
struct RuntimeError {
  std::string code;
  std::string message;
  int line = 0;
  std::string Text() const {
    return "line " + std::to_string(line) + ": " + code + ": " + message;
  }
};

// RAISE name: ends the run with the exception name (upper case).
struct RaisedException {
  std::string name;
  int line = 0;
};

[[noreturn]] inline void ThrowRuntime(std::string code, std::string message) {
  throw RuntimeError{std::move(code), std::move(message), 0};
}

}  // namespace abap
