// The process-wide table-list settings.
#include "dictionary/table_list_settings.h"

namespace r3 {
namespace {

TableListSettings settings;

}  // namespace

TableListSettings& ProcessTableListSettings() noexcept { return settings; }

void ResetTableListSettings() noexcept { settings = TableListSettings{}; }

}  // namespace r3
