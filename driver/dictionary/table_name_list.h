// The table-name list: a program that reads the active dictionary's table
// directory for the chosen kinds of tables and a name pattern, keeps the
// tables the user may display, and returns their names and descriptions
// (in the logon language, else in another one, else empty).
#pragma once

#include <cstdint>

#include "frame/driver_heap.h"
#include "interface/result_codes.h"

namespace r3 {

struct SapConnection;

// The letters of the kinds of tables: transparent, views, cluster, pool.
inline constexpr char kKindTransparent = 'T';
inline constexpr char kKindView = 'V';
inline constexpr char kKindCluster = 'C';
inline constexpr char kKindPool = 'P';

// Bytes of one entry "name-description" of the list.
inline constexpr int kTableEntrySize = 92;

// The SELECT statement of the program for the kind letters (conditions in
// their order; other letters are skipped), the pattern (upper case; empty
// matches all) and the row limit (0: none). Without the final ".".
HeapString TableNameSelect(const char* filter, const char* letters, std::int32_t rowLimit);

// Lists up to *count tables of the kinds in letters whose names match
// filter, into names (heap texts "NAME-description") and flags (1 each);
// *count becomes the number written. No letters lists nothing (kOk, count
// 0). kOk, kFailed (errorText says why), kOutOfMemory or kRefused as the
// program runner answers.
[[nodiscard]] Result ListTableNames(SapConnection& connection, const char* filter, const char* letters,
                                    char** names, std::uint16_t* flags, std::int32_t* count, char* errorText);

}  // namespace r3
