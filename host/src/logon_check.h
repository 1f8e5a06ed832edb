// Logging on to a system through the driver's exports, as the report engine
// does, and reporting what the driver answered.
#pragma once

#include <string>

#include "driver_library.h"

namespace host {

struct LogonRequest {
  std::string host;      // the stand-in system file
  std::string options;   // the option text, e.g. "Client=100;Lang=E;"
  std::string user;
  std::string password;  // never printed
};

// Logs on without dialogs, prints the rebuilt option text and the connect
// information (without the password), and logs off. Returns the process exit
// status: 0 when the logon succeeded.
int RunLogonCheck(const DriverLibrary& driver, const LogonRequest& request);

}  // namespace host
