// The table-list choices the driver remembers for the life of the process:
// what dialog 101 showed last, and whether ABAP data clusters are wanted.
// One instance, used without a lock: the report engine calls one export at
// a time.
#pragma once

#include <cstdint>

#include "interface/table_list_records.h"

namespace r3 {

// Room for the kind letters "TVCP" and a NUL.
inline constexpr int kKindLettersSize = 8;

// A kind flag that no choice has set yet.
inline constexpr std::int32_t kNotChosen = -1;

struct TableListSettings {
  TableListOptions options{};  // include flags, filter, the two passed-through words
  char letters[kKindLettersSize] = "";
  std::int32_t clusterTables = kNotChosen;
  std::int32_t poolTables = kNotChosen;
  std::int32_t dataClusters = kNotChosen;  // nonzero: list ABAP data clusters too
};

TableListSettings& ProcessTableListSettings() noexcept;

// Back to the state at load time, for tests.
void ResetTableListSettings() noexcept;

}  // namespace r3
