// The table list the report engine offers: tables and views of the chosen
// kinds, then ABAP data clusters when they are wanted, and the choice of
// tables from it in dialog 102.
#pragma once

#include <cstdint>

#include "interface/result_codes.h"
#include "interface/table_list_records.h"

namespace r3 {

struct SapConnection;

// Asks for the kinds and the filter in dialog 101 unless the connection is
// silent, upper-cases the filter in options, and lists up to maxEntries
// entries into names and flags; *count receives their number. On any
// result but kOk nothing is handed out (entries are null). kOk, kFailed,
// kOutOfMemory, kRefused or kCancelled (before anything is written).
[[nodiscard]] Result FetchTableNameList(SapConnection& connection, char** names, std::uint16_t* flags,
                                        std::uint16_t maxEntries, std::int32_t* count,
                                        TableListOptions& options, char* errorText);

// Shows dialog 102 over the active window; on OK writes the chosen entries
// (at most maxEntries, in sorted order) into names and flags and their
// number into *count. After Cancel *count keeps its value. Always kOk.
[[nodiscard]] Result ChooseTables(SapConnection& connection, char** names, std::uint16_t* flags,
                                  std::uint16_t maxEntries, std::int32_t* count) noexcept;

// Frees the texts of the first n entries; n of 0 or below frees nothing.
void FreeTableNames(char** names, std::int32_t n) noexcept;

// Upper-cases the ASCII letters of text in place; other bytes stay.
void UpperCaseAscii(char* text) noexcept;

}  // namespace r3
