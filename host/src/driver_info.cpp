// `r3report info`: asks the driver what every report engine asks first (its
// version, capabilities, database name, join operators and bitmaps) and
// prints the answers.
#include "driver_info.h"

#include <cstdio>

namespace host {

int PrintDriverInfo(const Driver& driver) {
  const DriverExports& api = driver.api();
  auto version = api.PhysSQLVersionNumber;
  auto databaseName = api.SQLFetchDatabaseNameVer17;
  auto freeDatabaseName = api.SQLFreeDatabaseNameVer17;
  auto joinOptions = api.SQLFetchJoinOptionInfo;
  auto freeJoinOptions = api.SQLFreeJoinOptionInfo;
  auto bitmap = api.SQLFetchDatabasebitmap;
  auto freeBitmap = api.SQLFreeDatabasebitmap;
  auto canReadRange = api.SQLCanReadRangeOfValues;
  auto canFetchIndexInfo = api.SQLCanFetchDataFileIndexInfo;

  std::uint16_t major = 0, minor = 0;
  if (version(&major, &minor, 0) != r3::kOk) return 1;
  std::printf("interface version: %u.%u\n", major, minor);

  std::uint16_t rangeAnswer = 0;
  std::uint32_t indexAnswer = 0;
  canReadRange(&rangeAnswer, 0);
  canFetchIndexInfo(&indexAnswer, 0);
  std::printf("reads ranges of values: %s\nhands out index information: %s\n",
              rangeAnswer ? "yes" : "no", indexAnswer ? "yes" : "no");

  char* names[1] = {nullptr};
  std::uint16_t nameCount = 0;
  if (databaseName(names, 0, &nameCount, 0, 0) != r3::kOk) return 1;
  if (nameCount == 1) std::printf("database: %s\n", names[0]);
  freeDatabaseName(names, nameCount, 0);

  r3::JoinOptionRecord* options[16] = {};
  std::uint16_t optionCount = 0;
  if (joinOptions(options, 0, &optionCount, 0) != r3::kOk) return 1;
  std::printf("join options:\n");
  for (int i = 0; i < optionCount && i < 16; ++i) {
    if (options[i] != nullptr) std::printf("  %3u  %s\n", options[i]->code, options[i]->text);
  }
  freeJoinOptions(options, optionCount, 0);

  void* module = nullptr;
  char* base = nullptr;
  if (bitmap(&module, &base, 0) != r3::kOk) return 1;
  std::printf("bitmaps: %sU, %sS, %sX\n", base, base, base);
  freeBitmap(&base, 0);
  return 0;
}

}  // namespace host
