#include "driver.h"

#include "driver_error.h"

namespace host {

Driver::Driver(const std::string& path) : library_(std::make_unique<DriverLibrary>(path)) {
  if (!library_->Loaded()) throw HostError("cannot load the driver: " + library_->Error());
  std::string missing;
  if (!exports_.Resolve(*library_, missing)) {
    throw HostError("the driver " + path + " lacks the export " + missing);
  }
  Check("initialising the driver", exports_.SQLInitPhysicalDatabase(0));
}

Driver::~Driver() { exports_.SQLTermPhysicalDatabase(0); }

}  // namespace host
