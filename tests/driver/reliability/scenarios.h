// The end-to-end scenarios the fault sweeps run again and again: logon,
// table list, open and describe, each query shape with its reading,
// lookups and memo fetches, all on the demo system through the exports.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "report_session.h"

namespace r3test {

// What one run of a scenario gave.
struct Outcome {
  int result = 0;         // the first result that was not 0
  std::string errorText;  // its error text
  std::string data;       // what the exports delivered
};

struct Scenario {
  const char* name;
  // True for the scenario that is the logon itself: the fault is armed
  // before the logon. The others log on first and arm it after.
  bool coversLogon;
  void (*body)(ReportSession& session);
};

const std::vector<Scenario>& Scenarios();

// Test names and failure messages show a scenario by its name.
inline void PrintTo(const Scenario& scenario, std::ostream* out) { *out << scenario.name; }

// "" when the two are the same; else the first line where they differ.
std::string FirstDifference(const std::string& expected, const std::string& got);

// Logs on to the demo system without a dialog; the result of the logon.
int LogOnToDemo(r3::SapConnection** connection, std::string* errorText);

// Runs a scenario: logs on, calls arm, runs the body, releases what the
// body holds, calls disarm, logs off.
Outcome RunScenario(const Scenario& scenario, const std::function<void()>& arm,
                    const std::function<void()>& disarm);

}  // namespace r3test
