// The physical-server interface: the 52 functions the report engine calls.
//
// Every export uses the Windows stdcall convention on the 32-bit driver, with
// a fixed number of 32-bit argument slots that the callee removes: pointer
// slots are pointers, 16- and 32-bit values travel as 32-bit integers (a
// 16-bit value is taken from the low half), and slots an export does not read
// are still part of its signature (R3Unused). No exception crosses an export.
#pragma once

#include <cstdint>

#include "data_file_records.h"
#include "index_records.h"
#include "join_option_record.h"
#include "join_type.h"
#include "logon_records.h"
#include "memo_ref.h"
#include "query_records.h"
#include "result_codes.h"
#include "table_list_records.h"

#if defined(_WIN32)
#define R3_EXPORT_CALL __stdcall
#define R3_EXPORT_VISIBLE __attribute__((nothrow))
#else
#define R3_EXPORT_CALL
#define R3_EXPORT_VISIBLE __attribute__((visibility("default"), nothrow))
#endif

// Declares or defines one export: C linkage, exported, stdcall on Windows,
// and known to the compiler never to throw.
#define R3_EXPORT(name) extern "C" R3_EXPORT_VISIBLE std::int32_t R3_EXPORT_CALL name

namespace r3 {

// The driver's own records behind the handles the report engine holds.
struct SapConnection;   // server handle: from a logon to its log-off
struct DataFileHandle;  // data-file handle: from an open to its close

// A slot that the export does not read: wide enough for a pointer or a value.
using R3Unused = std::intptr_t;

}  // namespace r3

// Ordinal 1: connect information of a logged-on connection, chosen by tag.
R3_EXPORT(SQLFetchSAPConnectInfo)(std::int32_t tag, char* serverName, std::uint32_t* serverNameLength,
                                  char* options, std::uint32_t* optionsLength, char* userId,
                                  std::uint32_t* userIdLength, char* password,
                                  std::uint32_t* passwordLength, std::uint32_t* rfcHandle);
// Ordinal 2: let the user pick tables from the table list (dialog 102).
R3_EXPORT(SQLFetchTableNameListExtPrompt)(r3::SapConnection* connection, r3::R3Unused,
                                          char** names, std::uint16_t* flags,
                                          std::int32_t maxEntries, std::int32_t* count,
                                          r3::R3Unused, r3::R3Unused);
// Ordinals 3 to 52 follow the names in ascending order of their character codes.
R3_EXPORT(PhysSQLVersionNumber)(std::uint16_t* major, std::uint16_t* minor, r3::R3Unused);
R3_EXPORT(SQLBuildAndExecSQLQueryVer20)(r3::SapConnection* connection, r3::R3Unused,
                                        r3::DataFileHandle** dataFiles,
                                        r3::DataFileInfo** tableInfos, r3::R3Unused,
                                        r3::R3Unused, r3::R3Unused,
                                        r3::IndexChoice** indexChoices, std::int32_t tableCount,
                                        r3::SelectionCondition** conditions,
                                        std::int32_t conditionCount, r3::TableLink** links,
                                        std::int32_t linkCount, std::int32_t runNow,
                                        std::int32_t showText, r3::R3Unused,
                                        r3::SqlTextRecord* sqlText, char* errorText);
R3_EXPORT(SQLCanBuildIndex)(std::uint32_t* answer, r3::R3Unused);
R3_EXPORT(SQLCanFetchDataFileIndexInfo)(std::uint32_t* answer, r3::R3Unused);
R3_EXPORT(SQLCanFetchDataFileInfo)(std::uint16_t* answer, r3::R3Unused);
R3_EXPORT(SQLCanFetchNRecurringRecords)(std::uint16_t* answer, r3::R3Unused);
R3_EXPORT(SQLCanReadRangeOfValues)(std::uint16_t* answer, r3::R3Unused);
R3_EXPORT(SQLCanReadSortedOrder)(std::uint16_t* answer, r3::R3Unused);
R3_EXPORT(SQLCanRecognizeDataFile)(std::uint16_t* answer, r3::R3Unused);
R3_EXPORT(SQLCanUseFileLocking)(std::uint16_t* first, std::uint16_t* second, r3::R3Unused);
R3_EXPORT(SQLCanUseRecordLocking)(std::uint16_t* first, std::uint16_t* second, r3::R3Unused);
R3_EXPORT(SQLChooseSQLTable)(r3::R3Unused, r3::R3Unused, r3::R3Unused, r3::R3Unused);
R3_EXPORT(SQLCloseDataFile)(r3::R3Unused, r3::DataFileHandle** dataFile, r3::R3Unused);
R3_EXPORT(SQLFetchDataFileIndexInfo)(r3::R3Unused, r3::DataFileInfo* info, r3::IndexList** list,
                                     r3::R3Unused);
R3_EXPORT(SQLFetchDataFileInfo)(r3::DataFileHandle* dataFile, r3::R3Unused,
                                r3::DataFileInfo** info, r3::R3Unused);
R3_EXPORT(SQLFetchDatabaseNameVer17)(char** names, r3::R3Unused, std::uint16_t* count,
                                     r3::R3Unused, r3::R3Unused);
R3_EXPORT(SQLFetchDatabasebitmap)(void** module, char** baseName, r3::R3Unused);
R3_EXPORT(SQLFetchJoinOptionInfo)(r3::JoinOptionRecord** records, r3::R3Unused,
                                  std::uint16_t* count, r3::R3Unused);
R3_EXPORT(SQLFetchMemoField)(r3::R3Unused, r3::R3Unused, r3::R3Unused);
R3_EXPORT(SQLFetchPersistentMemoField)(r3::DataFileHandle* dataFile, r3::MemoRef* ref,
                                       char** text, r3::R3Unused);
R3_EXPORT(SQLFetchTableNameListVer19)(r3::SapConnection* connection, r3::R3Unused, char** names,
                                      std::uint16_t* flags, std::int32_t maxEntries,
                                      std::int32_t* count, r3::TableListOptions* options,
                                      char* errorText);
R3_EXPORT(SQLFetchTableParamInfo)(r3::R3Unused, r3::R3Unused, r3::R3Unused);
R3_EXPORT(SQLFreeDataFileIndexInfo)(r3::IndexList** list, r3::R3Unused);
R3_EXPORT(SQLFreeDataFileInfo)(r3::DataFileInfo** info, r3::R3Unused);
R3_EXPORT(SQLFreeDatabaseNameVer17)(char** names, std::int32_t count, r3::R3Unused);
R3_EXPORT(SQLFreeDatabasebitmap)(char** baseName, r3::R3Unused);
R3_EXPORT(SQLFreeJoinOptionInfo)(r3::JoinOptionRecord** records, std::int32_t count,
                                 r3::R3Unused);
R3_EXPORT(SQLFreeMemoField)(r3::R3Unused, r3::R3Unused);
R3_EXPORT(SQLFreePersistentMemoField)(r3::R3Unused, char** text, r3::R3Unused);
R3_EXPORT(SQLFreeSQLQueryVer110)(r3::SqlTextRecord* sqlText, r3::R3Unused);
R3_EXPORT(SQLFreeTableNameList)(char** names, std::int32_t count, char* errorText);
R3_EXPORT(SQLFreeTableParamInfo)(r3::TableParamInfo** info, r3::R3Unused);
R3_EXPORT(SQLInitPhysicalDatabase)(r3::R3Unused);
R3_EXPORT(SQLLogOffSQLServer)(r3::SapConnection* connection, r3::R3Unused);
R3_EXPORT(SQLLogOnSQLServerVer16)(r3::ServerLogonRecord* logon, r3::SapConnection** connection,
                                  char* password, std::int32_t noDialog, char* errorText);
R3_EXPORT(SQLLogOnSQLServerWithExtendableOptions)(r3::ServerLogonRecord* logon,
                                                  r3::SapConnection** connection,
                                                  char* password, std::int32_t noDialog,
                                                  r3::ExtendableLogonOptions* options,
                                                  char* errorText);
R3_EXPORT(SQLLogOnSQLServerWithPrivateInfo)(r3::R3Unused, r3::R3Unused, r3::R3Unused,
                                            r3::R3Unused);
R3_EXPORT(SQLLookupMatchingRecurringRecord)(r3::SapConnection* connection,
                                            r3::DataFileHandle* dataFile, const void* value,
                                            r3::R3Unused, std::int32_t valueType,
                                            std::int32_t changed, void* buffer1,
                                            std::uint16_t* nulls1, void* buffer2,
                                            std::uint16_t* nulls2, std::uint16_t* recordRead,
                                            char* errorText);
R3_EXPORT(SQLNRecurringRecordsToRead)(r3::DataFileHandle* dataFile, std::uint32_t* count,
                                      r3::R3Unused);
R3_EXPORT(SQLOpenDataAndIndexFileIfRecog)(r3::SapConnection* connection, r3::R3Unused,
                                          char* name, r3::R3Unused, std::uint16_t* recognised,
                                          r3::R3Unused, r3::DataFileHandle** dataFile,
                                          char* errorText);
R3_EXPORT(SQLOpenDataFileAndIndexChoice)(r3::SapConnection* connection, r3::R3Unused handedOn,
                                         char* name, std::uint16_t* indexValue, r3::R3Unused,
                                         r3::DataFileHandle** dataFile, char* errorText);
R3_EXPORT(SQLOpenDataFileIfRecognizedVer19)(r3::SapConnection* connection, r3::R3Unused,
                                            char* name, r3::R3Unused, r3::R3Unused,
                                            std::uint16_t* recognised,
                                            r3::DataFileHandle** dataFile, char* errorText);
R3_EXPORT(SQLPromptForTableParams)(r3::R3Unused, r3::R3Unused, r3::R3Unused);
R3_EXPORT(SQLReadFlatRecord)(r3::SapConnection* connection, r3::DataFileHandle* dataFile,
                             void* buffer1, std::uint16_t* nulls1, void* buffer2,
                             std::uint16_t* nulls2, std::uint16_t* recordRead, char* errorText);
R3_EXPORT(SQLReadNextRecurringRecord)(r3::SapConnection* connection, r3::DataFileHandle* dataFile,
                                      void* buffer1, std::uint16_t* nulls1, void* buffer2,
                                      std::uint16_t* nulls2, std::uint16_t* recordRead,
                                      std::uint32_t* reserved, char* errorText);
R3_EXPORT(SQLServerCompatible)(std::uint16_t* first, std::uint16_t* second,
                               std::uint16_t* third, r3::R3Unused);
R3_EXPORT(SQLTermDataFileForReading)(r3::R3Unused, r3::R3Unused);
R3_EXPORT(SQLTermPhysicalDatabase)(r3::R3Unused);
R3_EXPORT(SQLUseFileLocking)(r3::R3Unused, r3::R3Unused);
R3_EXPORT(SQLUseRecordLocking)(r3::R3Unused, r3::R3Unused);
