// r3host: the report engine's side of the driver, on the command line.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <cstdlib>

#include "driver_info.h"
#include "driver_library.h"
#include "logon_check.h"

int main(int argc, char** argv) {
  CLI::App app{"Loads the driver and drives its exports as the report engine does"};
  std::string driverPath = host::DefaultDriverPath();
  app.add_option("--driver", driverPath, "path of the driver library");
  app.require_subcommand(1);
  auto* info = app.add_subcommand("info", "print the driver's version, capabilities, name, join options and bitmaps");
  host::LogonRequest logon;
  std::string passwordVariable = "R3_PASSWORD";
  auto* logonCommand = app.add_subcommand("logon", "log on without dialog, show the rebuilt option text, log off");
  logonCommand->add_option("--host", logon.host, "host name: the path of a stand-in system file")->required();
  logonCommand->add_option("--options", logon.options, "option text, e.g. \"Client=100;Lang=E;\"");
  logonCommand->add_option("--user", logon.user, "user ID")->required();
  logonCommand->add_option("--password-from", passwordVariable,
                           "environment variable that holds the password (never a command-line argument)");
  CLI11_PARSE(app, argc, argv);

  host::DriverLibrary driver(driverPath);
  if (!driver.Loaded()) {
    std::fprintf(stderr, "r3host: %s\n", driver.Error().c_str());
    return 2;
  }
  if (info->parsed()) return host::PrintDriverInfo(driver);
  if (logonCommand->parsed()) {
    const char* password = std::getenv(passwordVariable.c_str());
    logon.password = password != nullptr ? password : "";
    return host::RunLogonCheck(driver, logon);
  }
  return 1;
}
