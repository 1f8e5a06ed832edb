// Every export of the driver's export table, resolved by name from the
// loaded library with the type of its declaration. The host calls the
// driver only through these.
#pragma once

#include <string>

#include "driver_library.h"
#include "export_table.h"

namespace host {

struct DriverExports {
#define R3_HOST_EXPORT_MEMBER(name, ordinal, slots) decltype(&::name) name = nullptr;
  R3_EXPORT_TABLE(R3_HOST_EXPORT_MEMBER)
#undef R3_HOST_EXPORT_MEMBER

  // Resolves every export; false with the first missing name in missing.
  bool Resolve(const DriverLibrary& library, std::string& missing);
};

}  // namespace host
