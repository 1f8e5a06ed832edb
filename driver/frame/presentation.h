// How the driver presents itself to the report engine: the name of the kind
// of database it reads, the join operators it offers (from the string table)
// and the base name of its button bitmaps. What a Fetch hands out lives on
// the driver heap until the matching Free.
#pragma once

#include <cstdint>

#include "interface/join_option_record.h"
#include "interface/result_codes.h"

namespace r3 {

inline constexpr const char* kDatabaseName = "SAP Table or Cluster via RFC";
inline constexpr const char* kBitmapBaseName = "SAPBMP";  // + "U", "S" or "X"
inline constexpr std::size_t kBitmapBaseNameBlock = 50;
inline constexpr int kJoinOptionRoom = 7;  // entries the report engine provides

// Stores a heap copy of the database name in names[0] and sets count to 1;
// kOutOfMemory with names[0] null and count 0 when the heap refuses.
[[nodiscard]] Result FetchDatabaseName(char** names, std::uint16_t* count) noexcept;

// Frees each non-null entry of the first count names; the pointers stay.
void FreeDatabaseNames(char** names, std::uint16_t count) noexcept;

// Fills records with one heap JoinOptionRecord per join option of the string
// table, in its order, and sets count. When the heap refuses, nothing stays
// allocated, every entry is null, count is 0 and the answer is kOutOfMemory.
[[nodiscard]] Result FetchJoinOptions(JoinOptionRecord** records, std::uint16_t* count) noexcept;

// Frees the first count records and sets their entries to null.
void FreeJoinOptions(JoinOptionRecord** records, std::uint16_t count) noexcept;

// Stores the driver's module handle and a 50-byte heap block holding the
// bitmap base name; kOutOfMemory with a null name when the heap refuses.
[[nodiscard]] Result FetchBitmapBaseName(void** module, char** baseName) noexcept;

// Frees the base name and sets the pointer to null.
void FreeBitmapBaseName(char** baseName) noexcept;

}  // namespace r3
