// The loaded driver, as the report engine holds it: the library, its
// exports, and the physical database initialised from load to unload.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "driver_exports.h"
#include "driver_library.h"

namespace host {

// What the driver answers to the questions a report engine asks on load.
struct DriverAnswers {
  std::uint16_t major = 0, minor = 0;  // interface version
  bool fetchesFieldInfo = false;
  bool recognisesDataFiles = false;
  bool readsRanges = false;
  bool countsRecords = false;          // SQLNRecurringRecordsToRead tells the record count
  bool fetchesIndexInfo = false;       // needed for lookups
};

class Driver {
 public:
  // Loads the library, resolves every export and initialises the physical
  // database; throws HostError when the library or an export is missing.
  explicit Driver(const std::string& path);
  ~Driver();
  Driver(const Driver&) = delete;
  Driver& operator=(const Driver&) = delete;

  const DriverExports& api() const { return exports_; }
  const DriverAnswers& answers() const { return answers_; }
  const DriverLibrary& library() const { return *library_; }

 private:
  std::unique_ptr<DriverLibrary> library_;
  DriverExports exports_;
  DriverAnswers answers_;
};

}  // namespace host
