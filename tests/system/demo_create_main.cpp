// Creates a demo system file for script tests: system_demo_create FILE.
#include <cstdio>
#include <string>

#include "system/system_admin.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  std::string error;
  if (!r3sim::CreateDemoSystem(argv[1], 1, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  return 0;
}
