#include "query/query_view.h"

#include "remote/query_refusal.h"

namespace r3 {

Result MakeQueryView(DataFileHandle** dataFiles, DataFileInfo** tableInfos, IndexChoice** indexChoices,
                     std::uint16_t tableCount, SelectionCondition** conditions, std::uint16_t conditionCount,
                     TableLink** links, std::uint16_t linkCount, bool runNow, QueryView& query,
                     char* errorText) noexcept {
  try {
    if (tableCount == 0 || dataFiles == nullptr || tableInfos == nullptr) {
      throw QueryRefused("The query has no tables.");
    }
    if (linkCount > 0 && links == nullptr) throw QueryRefused("The links of the query are missing.");
    if (!runNow && indexChoices == nullptr) throw QueryRefused("The index choices of the query are missing.");
  } catch (const QueryRefused& refusal) {
    CopyRefusal(refusal, errorText);
    return kFailed;
  }
  query.dataFiles = {dataFiles, tableCount};
  query.infos = {tableInfos, tableCount};
  query.indexChoices = indexChoices != nullptr ? std::span<IndexChoice* const>(indexChoices, tableCount)
                                               : std::span<IndexChoice* const>();
  query.links = {links, linkCount};
  query.conditions = conditions != nullptr ? std::span<SelectionCondition* const>(conditions, conditionCount)
                                           : std::span<SelectionCondition* const>();
  query.runNow = runNow;
  return kOk;
}

}  // namespace r3
