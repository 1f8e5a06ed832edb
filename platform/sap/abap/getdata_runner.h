// Compiles a generated program and runs its form getdata: the server side of
// Z_KVR_FETCH_DATA.
#pragma once

#include <string>
#include <vector>

#include "abap/system_services.h"

namespace abap {

struct RunLimits {
  // Statements executed before the run ends with TIME_OUT (a program that
  // loops for ever must not hang the caller): the stand-in's stand-in for a
  // real system's wall-clock limit, counted so that a program ends at the
  // same place on every machine. A query program spends about 200
  // statements on a record, so this lets a few million records through.
  long long maxStatements = 1'000'000'000;
  // Bytes one internal table may hold before the run ends with a runtime
  // error (a program that appends for ever must not exhaust the memory).
  long long maxTableBytes = 512LL * 1024 * 1024;
  // Bytes all data objects of the run may hold together before it ends
  // with a runtime error: many large fields or strings that keep growing
  // must not exhaust the memory either.
  long long maxMemoryBytes = 1024LL * 1024 * 1024;
  // Nesting of PERFORM calls before the run ends with STACK_OVERFLOW, far
  // above the few levels a generated program nests (about one per table of
  // a query). A real system's limit is its memory; here the thread's stack
  // also ends a run that nests deeper than it holds (stack_room.h).
  int maxCallDepth = 1000;
};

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
