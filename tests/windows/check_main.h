// The main() of the Windows checks that work on a demo system through the
// server: the test script passes the system file in R3_DEMO_SYSTEM and the
// server in R3SIM_SERVER. Each program defines its name and its checks;
// main runs them, counts an exception that escapes them as a failed check
// and ends with the summary line that the script reads.
#pragma once

namespace check_main {

// The program's name, for the summary line.
extern const char* const kProgram;
// The program's checks on the demo system whose file is `system`.
void RunChecks(const char* system);

}  // namespace check_main
