#include "check_main.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

#include "check_count.h"

int main() {
  const char* system = std::getenv("R3_DEMO_SYSTEM");
  if (system == nullptr || std::getenv("R3SIM_SERVER") == nullptr) {
    std::printf("FAIL: R3_DEMO_SYSTEM and R3SIM_SERVER must be set\n");
    return 1;
  }
  try {
    check_main::RunChecks(system);
  } catch (const std::exception& e) {
    check_count::Check(false, "%s", e.what());
  }
  return check_count::Summary(check_main::kProgram);
}
