// The loaded driver, as the report engine holds it: the library, its
// exports, and the physical database initialised from load to unload.
#pragma once

#include <memory>
#include <string>

#include "driver_exports.h"
#include "driver_library.h"

namespace host {

class Driver {
 public:
  // Loads the library, resolves every export and initialises the physical
  // database; throws HostError when the library or an export is missing.
  explicit Driver(const std::string& path);
  ~Driver();
  Driver(const Driver&) = delete;
  Driver& operator=(const Driver&) = delete;

  const DriverExports& api() const { return exports_; }
  const DriverLibrary& library() const { return *library_; }

 private:
  std::unique_ptr<DriverLibrary> library_;
  DriverExports exports_;
};

}  // namespace host
