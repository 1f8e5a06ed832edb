// r3host: the report engine's side of the driver, on the command line.
#include <CLI/CLI.hpp>

#include <cstdio>

#include "driver_info.h"
#include "driver_library.h"

int main(int argc, char** argv) {
  CLI::App app{"Loads the driver and drives its exports as the report engine does"};
  std::string driverPath = host::DefaultDriverPath();
  app.add_option("--driver", driverPath, "path of the driver library");
  app.require_subcommand(1);
  auto* info = app.add_subcommand("info", "print the driver's version, capabilities, name, join options and bitmaps");
  CLI11_PARSE(app, argc, argv);

  host::DriverLibrary driver(driverPath);
  if (!driver.Loaded()) {
    std::fprintf(stderr, "r3host: %s\n", driver.Error().c_str());
    return 2;
  }
  if (info->parsed()) return host::PrintDriverInfo(driver);
  return 1;
}
