// Fetching the table list: kinds and filter, tables, then data clusters.
#include "dictionary/table_list.h"

#include "connection/sap_connection.h"
#include "dictionary/cluster_name_list.h"
#include "dictionary/table_list_settings.h"
#include "dictionary/table_name_list.h"
#include "dictionary/table_type_dialog.h"
#include "frame/driver_heap.h"
#include "frame/export_guard.h"
#include "interface/exports.h"

namespace r3 {

void UpperCaseAscii(char* text) noexcept {
  for (char* p = text; *p != '\0'; ++p) {
    if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
  }
}

void FreeTableNames(char** names, std::int32_t n) noexcept {
  for (std::int32_t i = 0; i < n; ++i) HeapRelease(names[i]);
}

Result FetchTableNameList(SapConnection& connection, char** names, std::uint16_t* flags,
                          std::uint16_t maxEntries, std::int32_t* count,
                          TableListOptions& options, char* errorText) {
  TableListSettings& settings = ProcessTableListSettings();
  char letters[kKindLettersSize] = "";
  if (connection.silent != 0) {
    char* letter = letters;
    if (options.includeTables != 0) {
      *letter++ = kKindTransparent;
      *letter++ = kKindCluster;
      *letter++ = kKindPool;
    }
    if (options.includeViews != 0) *letter++ = kKindView;
    *letter = '\0';
    settings.dataClusters = options.includeTables;
  } else if (RunTableTypeDialog(options, letters) != kOk) {
    return kCancelled;
  }
  WaitCursor cursor;
  for (std::uint16_t i = 0; i < maxEntries; ++i) names[i] = nullptr;
  *count = maxEntries;
  options.nameFilter[sizeof options.nameFilter - 1] = '\0';
  UpperCaseAscii(options.nameFilter);
  Result result = ListTableNames(connection, options.nameFilter, letters, names, flags, count,
                                 errorText);
  if (result == kOk && settings.dataClusters != 0) {
    result = ListClusterNames(connection, options.nameFilter, letters, names, flags, count,
                              maxEntries, errorText);
  }
  if (result != kOk) {
    // A failure hands out nothing: the caller frees no list it did not get.
    const std::int32_t written = *count < maxEntries ? *count : maxEntries;
    for (std::int32_t i = 0; i < written; ++i) {
      HeapRelease(names[i]);
      names[i] = nullptr;
    }
    *count = 0;
  }
  return result;
}

}  // namespace r3
