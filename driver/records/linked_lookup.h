// Looking up the records of a linked table by value: the query kept for
// lookups is run again with the lookup value in place of its placeholder
// line, and its records are then read as those of a query that ran.
#pragma once

#include <cstdint>

#include "interface/result_codes.h"

namespace r3 {

struct DataFileHandle;
struct SapConnection;

// Runs the data file's kept program with value (in the report engine's form
// for valueType) as the literal of every placeholder line, and starts
// reading at the first record of the new output. Answers kOk;
// kInvalidArgument when the data file has no lookup field or no kept program
// (nothing is run); kFailed with errorText when the value cannot stand in
// the program (a line break, a literal too long, an infinite number, no
// number for a numeric-text field of a data cluster; nothing is run);
// kOutOfMemory; otherwise the runner's answer (kFailed with errorText,
// kRefused). After any failure but kInvalidArgument no record can be read
// until the next lookup.
[[nodiscard]] Result RerunForLookup(SapConnection* connection, DataFileHandle* dataFile, const void* value,
                                    std::uint16_t valueType, char* errorText) noexcept;

}  // namespace r3
