// The way the driver reaches the demo system (tests/support/demo_system.h):
// a logon through RfcOpen with the system file as host name, one RfcCall and
// RfcReceive of Z_KVR_FETCH_DATA per program, and the <length>:<value>: items
// of the returned lines read back.
#pragma once

#include <string>
#include <vector>

#include "demo_logons.h"
#include "demo_system.h"
#include "dictionary_programs.h"
#include "output_items.h"
#include "rfc_api.h"

namespace sim_e2e {

using Logon = r3test::DemoLogon;
using r3test::DemoSystemPath;
using r3test::kDemo;
using r3test::kDemoGerman;
using r3test::kLimited;
using r3test::Records;

struct ProgramResult {
  RFC_RC rc = RFC_FAILURE;
  std::string exception;            // the exception name for rc 2 and 3
  std::string message;              // RfcLastError's message when rc is not 0
  std::vector<std::string> values;  // the decoded output items, in order
};

// Logs on, runs the program through Z_KVR_FETCH_DATA and closes the link.
// A failed logon or a malformed output line fails the current test.
ProgramResult RunProgram(const Logon& logon, const SourceLines& program);

}  // namespace sim_e2e
