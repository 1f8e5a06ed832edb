// Printing the driver's fixed answers.
#pragma once

#include "driver.h"

namespace host {

// Prints version, capabilities, database name, join options and bitmap
// names; returns the process exit status (0 when every export answered).
int PrintDriverInfo(const Driver& driver);

}  // namespace host
