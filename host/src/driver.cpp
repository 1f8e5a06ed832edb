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
  Check("version", exports_.PhysSQLVersionNumber(&answers_.major, &answers_.minor, 0));
  std::uint16_t answer = 0;
  exports_.SQLCanFetchDataFileInfo(&answer, 0);
  answers_.fetchesFieldInfo = answer != 0;
  answer = 0;
  exports_.SQLCanRecognizeDataFile(&answer, 0);
  answers_.recognisesDataFiles = answer != 0;
  answer = 0;
  exports_.SQLCanReadRangeOfValues(&answer, 0);
  answers_.readsRanges = answer != 0;
  answer = 0;
  exports_.SQLCanFetchNRecurringRecords(&answer, 0);
  answers_.countsRecords = answer != 0;
  std::uint32_t indexAnswer = 0;
  exports_.SQLCanFetchDataFileIndexInfo(&indexAnswer, 0);
  answers_.fetchesIndexInfo = indexAnswer != 0;
  if (!answers_.fetchesFieldInfo) throw HostError("the driver " + path + " does not describe its data files");
}

Driver::~Driver() { exports_.SQLTermPhysicalDatabase(0); }

}  // namespace host
