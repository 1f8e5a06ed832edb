// QueryView: the report engine's records of one query as the query export
// receives them, made once where the export narrows its counts: the data
// files with their DataFileInfo records and index choices, the links, the
// selection conditions, and whether the query runs now or is kept for
// lookups. The checks and the generators take the query as this one view.
#pragma once

#include <cstdint>
#include <span>

#include "interface/data_file_records.h"
#include "interface/query_records.h"
#include "interface/result_codes.h"
#include "model/data_file_handle.h"

namespace r3 {

struct QueryView {
  std::span<DataFileHandle* const> dataFiles = {};  // in query order
  std::span<DataFileInfo* const> infos = {};        // one per data file
  // One per data file; empty when the report engine gave none, which only
  // a query run now may do.
  std::span<IndexChoice* const> indexChoices = {};
  std::span<TableLink* const> links = {};
  std::span<SelectionCondition* const> conditions = {};
  bool runNow = true;  // false: the program is kept for lookups

  int TableCount() const noexcept { return static_cast<int>(dataFiles.size()); }
};

// Makes the view of the records the query export received, with the counts
// it narrowed to 16 bits. A query without tables, or whose links or (kept
// for lookups) index choices are missing, is refused: kFailed with
// errorText saying why. Missing conditions are no conditions. kOk
// otherwise.
[[nodiscard]] Result MakeQueryView(DataFileHandle** dataFiles, DataFileInfo** tableInfos,
                                   IndexChoice** indexChoices, std::uint16_t tableCount,
                                   SelectionCondition** conditions, std::uint16_t conditionCount,
                                   TableLink** links, std::uint16_t linkCount, bool runNow, QueryView& query,
                                   char* errorText) noexcept;

}  // namespace r3
