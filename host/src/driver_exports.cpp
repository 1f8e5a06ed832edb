#include "driver_exports.h"

namespace host {

bool DriverExports::Resolve(const DriverLibrary& library, std::string& missing) {
#define R3_HOST_EXPORT_RESOLVE(name, ordinal, slots) \
  name = library.Export<decltype(&::name)>(#name);    \
  if (name == nullptr) {                              \
    missing = #name;                                  \
    return false;                                     \
  }
  R3_EXPORT_TABLE(R3_HOST_EXPORT_RESOLVE)
#undef R3_HOST_EXPORT_RESOLVE
  return true;
}

}  // namespace host
