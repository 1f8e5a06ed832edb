// The demo system, made once per test process in a temporary folder, and the
// way the driver reaches it: a logon through RfcOpen with the system file as
// host name, one RfcCall and RfcReceive of Z_KVR_FETCH_DATA per program, and
// the <length>:<value>: items of the returned lines read back.
#pragma once

#include <string>
#include <vector>

#include "dictionary_programs.h"
#include "rfc_api.h"

namespace sim_e2e {

// The demo system's file. Besides what r3sim::CreateDemoSystem makes it has
// a maintenance view ZKVR_MATM (view class C, never listed) and a cluster
// piece PAYROLL_ARCHIVE whose reference table ZPAY_ARCHIVE has a German
// description only.
const std::string& DemoSystemPath();

struct Logon {
  const char* client;
  const char* user;
  const char* password;
  const char* language;
};
inline constexpr Logon kDemoEnglish{"100", "DEMO", "demo", "E"};
inline constexpr Logon kDemoGerman{"100", "DEMO", "demo", "D"};
inline constexpr Logon kLimited{"100", "LIMITED", "limited", "E"};

struct ProgramResult {
  RFC_RC rc = RFC_FAILURE;
  std::string exception;            // the exception name for rc 2 and 3
  std::string message;              // RfcLastError's message when rc is not 0
  std::vector<std::string> values;  // the decoded output items, in order
};

// Logs on, runs the program through Z_KVR_FETCH_DATA and closes the link.
// A failed logon or a malformed output line fails the current test.
ProgramResult RunProgram(const Logon& logon, const SourceLines& program);

// The values of <length>:<value>: items in 1024-character lines; a line that
// does not consist of whole items fails the current test.
std::vector<std::string> DecodeValues(const std::vector<std::string>& lines);

// Values taken n at a time, each group joined with "|".
std::vector<std::string> Records(const std::vector<std::string>& values, std::size_t first, std::size_t n);

}  // namespace sim_e2e
