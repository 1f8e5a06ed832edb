// The report engine's record of table-list choices, passed by address to the
// table-list export, which upper-cases its name filter in place.
#pragma once

#include <cstdint>

#include "record_layout.h"

namespace r3 {

#pragma pack(push, 1)

struct TableListOptions {
  std::int16_t includeTables;  // transparent tables; for a silent connection also
                               // cluster and pool tables and ABAP data clusters
  std::int16_t includeViews;
  char unused4[8];             // not read
  char nameFilter[260];        // NUL-terminated LIKE pattern (% and _)
  std::uint16_t word272;       // passed through unchanged by the table-type dialog
  std::uint16_t word274;       // passed through unchanged by the table-type dialog
};

#pragma pack(pop)

R3_CHECK_SIZE(TableListOptions, 276);
R3_CHECK_OFFSET(TableListOptions, includeViews, 2);
R3_CHECK_OFFSET(TableListOptions, nameFilter, 12);
R3_CHECK_OFFSET(TableListOptions, word272, 272);
R3_CHECK_OFFSET(TableListOptions, word274, 274);

}  // namespace r3
