// Links that break under Wine: one logon through r3driver.dll and queries
// on it while the test script stops and starts `r3sim serve` between them.
// After the server came back, the next query's runner reopens the link and
// succeeds; with the server down, a query gives result 1 and the
// "R/3 error:" text, and the one after the server's return succeeds again.
//
// The program asks the script for each stop and start through files in the
// folder "control": it makes "server-N-stop" or "server-N-start" and waits
// for "server-N-done". R3_DEMO_SYSTEM and R3SIM_SERVER as for logon_check.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "check_count.h"
#include "check_main.h"
#include "connection.h"
#include "driver.h"
#include "driver_error.h"
#include "report_query.h"

namespace {

using check_count::Check;

int requests = 0;

// Asks the script to stop or start the server; false when it did not
// answer within a minute.
bool AskServer(const char* action) {
  ++requests;
  std::string base = "control\\server-" + std::to_string(requests) + "-";
  std::FILE* request = std::fopen((base + action).c_str(), "w");
  if (request == nullptr) return false;
  std::fclose(request);
  for (int i = 0; i < 600; ++i) {
    if (GetFileAttributesA((base + "done").c_str()) != INVALID_FILE_ATTRIBUTES) return true;
    Sleep(100);
  }
  Check(false, "the script did not %s the server", action);
  return false;
}

// Links the RFC library opened so far (its test counter).
unsigned LinksOpened() {
  using Counter = unsigned(WINAPI*)();
  auto counter = reinterpret_cast<Counter>(
      GetProcAddress(GetModuleHandleA("librfc32.dll"), "RfcTestLinksOpened"));
  return counter != nullptr ? counter() : 0;
}

struct Outcome {
  unsigned long rows = 0;
  int result = 0;  // the driver's result when it refused
  std::string error;
};

Outcome Run(host::ReportQuery& query) {
  Outcome outcome;
  try {
    outcome.rows = static_cast<unsigned long>(query.Run([](const std::vector<host::Cell>&) {}));
  } catch (const host::DriverError& e) {
    outcome.result = e.result();
    outcome.error = e.what();
  } catch (const std::exception& e) {
    outcome.result = -1;
    outcome.error = e.what();
  }
  return outcome;
}

void CheckLinksThatBreak(const char* system) {
  host::Driver driver("r3driver.dll");
  host::LogonSettings settings{system, "100", "DEMO", "E", "", false};
  host::Connection connection(driver, settings, "demo");
  host::QuerySpec spec;
  spec.tables = {"MARA"};
  spec.fields = {"MARA.MATNR", "MARA.MTART"};

  // All opened while the server runs, so that each break meets a query's
  // own program run.
  host::ReportQuery first(connection, spec), second(connection, spec), third(connection, spec),
      fourth(connection, spec);
  Outcome before = Run(first);
  Check(before.result == 0 && before.rows > 0, "before: %lu rows (%s)", before.rows,
        before.error.c_str());

  // The server goes and comes back between two queries: the next one runs
  // on a new link.
  if (!AskServer("stop") || !AskServer("start")) return;
  unsigned links = LinksOpened();
  Outcome after = Run(second);
  Check(after.result == 0 && after.rows == before.rows,
        "after the server came back: %lu rows, result %d (%s)", after.rows, after.result,
        after.error.c_str());
  Check(LinksOpened() == links + 1, "after the server came back: one link reopened, %u",
        LinksOpened() - links);

  // The server is down while a query runs: result 1 with the RFC text.
  if (!AskServer("stop")) return;
  Outcome down = Run(third);
  Check(down.result == 1, "server down: result 1, got %d (%s)", down.result, down.error.c_str());
  Check(down.error.find("R/3 error:") != std::string::npos, "server down: \"%s\"",
        down.error.c_str());

  // Back again: the link the failed run left (none) is reopened.
  if (!AskServer("start")) return;
  Outcome back = Run(fourth);
  Check(back.result == 0 && back.rows == before.rows, "server back: %lu rows, result %d (%s)",
        back.rows, back.result, back.error.c_str());
}

}  // namespace

const char* const check_main::kProgram = "reopen_check";

void check_main::RunChecks(const char* system) { CheckLinksThatBreak(system); }
