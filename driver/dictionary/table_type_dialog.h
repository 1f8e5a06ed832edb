// Dialog 101, "Allow Reporting On": the kinds of tables to list and the name
// filter, starting from the last choices of the process.
#pragma once

#include "interface/result_codes.h"
#include "interface/table_list_records.h"

namespace r3 {

// Shows the dialog over the active window with options and the remembered
// choices. On OK writes the include flags, the filter and the two
// passed-through words back into options and the kind letters (in the order
// T, V, C, P) into letters (kKindLettersSize bytes), and returns kOk; on
// Cancel leaves both alone and returns kCancelled.
[[nodiscard]] Result RunTableTypeDialog(TableListOptions& options, char* letters) noexcept;

}  // namespace r3
