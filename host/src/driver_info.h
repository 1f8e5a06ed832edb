// Printing the driver's fixed answers.
#pragma once

#include "driver_library.h"

namespace host {

// Prints version, capabilities, database name, join options and bitmap
// names; returns the process exit status (0 when every export answered).
int PrintDriverInfo(const DriverLibrary& driver);

}  // namespace host
