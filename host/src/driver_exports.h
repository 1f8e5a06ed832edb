// Every export of the driver, resolved by name from the loaded library with
// the type of its declaration. The host calls the driver only through these.
#pragma once

#include <string>

#include "driver_library.h"

// The 52 exports, in the order of their ordinals.
#define R3_HOST_EXPORTS(X)                                                                          \
  X(SQLFetchSAPConnectInfo) X(SQLFetchTableNameListExtPrompt) X(PhysSQLVersionNumber)             \
  X(SQLBuildAndExecSQLQueryVer20) X(SQLCanBuildIndex) X(SQLCanFetchDataFileIndexInfo)             \
  X(SQLCanFetchDataFileInfo) X(SQLCanFetchNRecurringRecords) X(SQLCanReadRangeOfValues)           \
  X(SQLCanReadSortedOrder) X(SQLCanRecognizeDataFile) X(SQLCanUseFileLocking)                     \
  X(SQLCanUseRecordLocking) X(SQLChooseSQLTable) X(SQLCloseDataFile) X(SQLFetchDataFileIndexInfo) \
  X(SQLFetchDataFileInfo) X(SQLFetchDatabaseNameVer17) X(SQLFetchDatabasebitmap)                  \
  X(SQLFetchJoinOptionInfo) X(SQLFetchMemoField) X(SQLFetchPersistentMemoField)                   \
  X(SQLFetchTableNameListVer19) X(SQLFetchTableParamInfo) X(SQLFreeDataFileIndexInfo)             \
  X(SQLFreeDataFileInfo) X(SQLFreeDatabaseNameVer17) X(SQLFreeDatabasebitmap)                     \
  X(SQLFreeJoinOptionInfo) X(SQLFreeMemoField) X(SQLFreePersistentMemoField)                      \
  X(SQLFreeSQLQueryVer110) X(SQLFreeTableNameList) X(SQLFreeTableParamInfo)                       \
  X(SQLInitPhysicalDatabase) X(SQLLogOffSQLServer) X(SQLLogOnSQLServerVer16)                      \
  X(SQLLogOnSQLServerWithExtendableOptions) X(SQLLogOnSQLServerWithPrivateInfo)                   \
  X(SQLLookupMatchingRecurringRecord) X(SQLNRecurringRecordsToRead)                               \
  X(SQLOpenDataAndIndexFileIfRecog) X(SQLOpenDataFileAndIndexChoice)                              \
  X(SQLOpenDataFileIfRecognizedVer19) X(SQLPromptForTableParams) X(SQLReadFlatRecord)             \
  X(SQLReadNextRecurringRecord) X(SQLServerCompatible) X(SQLTermDataFileForReading)               \
  X(SQLTermPhysicalDatabase) X(SQLUseFileLocking) X(SQLUseRecordLocking)

namespace host {

struct DriverExports {
#define R3_HOST_EXPORT_MEMBER(name) decltype(&::name) name = nullptr;
  R3_HOST_EXPORTS(R3_HOST_EXPORT_MEMBER)
#undef R3_HOST_EXPORT_MEMBER

  // Resolves every export; false with the first missing name in missing.
  bool Resolve(const DriverLibrary& library, std::string& missing);
};

}  // namespace host
