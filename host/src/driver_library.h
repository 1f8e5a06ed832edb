// The report engine's view of the driver: loads the built library by path
// and resolves its exports by name, with the signatures of the driver's
// export header.
#pragma once

#include <string>

#include "exports.h"

namespace host {

class DriverLibrary {
 public:
  // Loads the library at path; check Loaded() and Error().
  explicit DriverLibrary(const std::string& path);
  ~DriverLibrary();
  DriverLibrary(const DriverLibrary&) = delete;
  DriverLibrary& operator=(const DriverLibrary&) = delete;

  bool Loaded() const { return handle_ != nullptr; }
  const std::string& Error() const { return error_; }

  // The address of an export, or null when the library lacks it.
  void* Symbol(const char* name) const;

  // Resolves an export with the type of its declaration, e.g.
  //   auto version = library.Export<decltype(&PhysSQLVersionNumber)>("PhysSQLVersionNumber");
  template <class Function>
  Function Export(const char* name) const {
    return reinterpret_cast<Function>(Symbol(name));
  }

 private:
  void* handle_ = nullptr;
  std::string error_;
};

// The driver library built next to this program (set at build time).
std::string DefaultDriverPath();

// The demo system that scripts/run-demo.sh makes in the build tree.
std::string DefaultSystemPath();

}  // namespace host
