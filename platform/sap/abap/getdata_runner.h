// Compiles a generated program and runs its form getdata: the server side of
// Z_KVR_FETCH_DATA.
#pragma once

#include <string>
#include <vector>

#include "abap/interpreter.h"
#include "abap/system_services.h"

namespace abap {

struct GetdataOutcome {
  enum class Status {
    Ok,            // datatab holds the lines getdata left there
    CompileError,  // message names the source line and the problem
    RuntimeError,  // a short dump; message names the line and the problem
    Exception,     // the program raised `exception` (upper case)
  };
  Status status = Status::Ok;
  std::string exception;
  std::string message;
  std::vector<std::string> datatab;  // each line exactly 1024 characters
};

// source: the program's lines, each one line of the program even when it
// holds a line-break character. services may be null: statements that need
// the system then end the run with a runtime error.
GetdataOutcome RunGetdata(const std::vector<std::string>& source, const Session& session,
                          SystemServices* services, const RunLimits& limits = {});

}  // namespace abap
