// The table-list exports: the list with dialog 101, the choice of tables in
// dialog 102, and freeing the entry texts.
#include "connection/sap_connection.h"
#include "dictionary/table_list.h"
#include "frame/export_guard.h"

using r3::R3Unused;

R3_EXPORT(SQLFetchTableNameListVer19)(r3::SapConnection* connection, R3Unused, char** names,
                                      std::uint16_t* flags, std::int32_t maxEntries,
                                      std::int32_t* count, r3::TableListOptions* options,
                                      char* errorText) {
  return r3::RunExport([&]() -> std::int32_t {
    if (connection == nullptr || names == nullptr || flags == nullptr || count == nullptr ||
        options == nullptr) {
      return r3::kInvalidArgument;
    }
    // A handle already logged off is freed memory: it is never read.
    if (!r3::IsLoggedOn(connection)) return r3::kLogonFailed;
    return r3::FetchTableNameList(*connection, names, flags,
                                  static_cast<std::uint16_t>(maxEntries), count, *options,
                                  errorText);
  });
}

R3_EXPORT(SQLFetchTableNameListExtPrompt)(r3::SapConnection* connection, R3Unused, char** names,
                                          std::uint16_t* flags, std::int32_t maxEntries,
                                          std::int32_t* count, R3Unused, R3Unused) {
  return r3::RunExport([&]() -> std::int32_t {
    if (connection == nullptr || names == nullptr || flags == nullptr || count == nullptr) {
      return r3::kOk;
    }
    if (!r3::IsLoggedOn(connection)) return r3::kLogonFailed;
    return r3::ChooseTables(*connection, names, flags, static_cast<std::uint16_t>(maxEntries),
                            count);
  });
}

R3_EXPORT(SQLFreeTableNameList)(char** names, std::int32_t count, char*) {
  return r3::RunExportWithWaitCursor([&]() -> std::int32_t {
    if (names != nullptr) r3::FreeTableNames(names, count);
    return r3::kOk;
  });
}
