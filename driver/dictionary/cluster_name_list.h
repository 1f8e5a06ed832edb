// The cluster-name list: a program that lists the ABAP data clusters the
// server describes in ZCLUSTDATA and the user may display (the check the
// cluster's open makes on its cluster database table), appended to the
// table list as entries "CL name-description".
#pragma once

#include <cstdint>

#include "frame/driver_heap.h"
#include "interface/result_codes.h"

namespace r3 {

struct SapConnection;

// Bytes of one entry "CL name-description" of the list.
inline constexpr int kClusterEntrySize = 95;

// Piece B of the program for the pattern (upper case; empty matches all).
HeapString ClusterNameSelect(const char* pattern);

// Appends the clusters whose display names match pattern and whose cluster
// database tables the user may display to names and flags from position
// *count on, at most up to capacity entries; *count grows by the number
// added. kOk, kFailed (errorText says why) or kOutOfMemory.
[[nodiscard]] Result ListClusterNames(SapConnection& connection, const char* pattern, const char* ignored,
                                      char** names, std::uint16_t* flags, std::int32_t* count,
                                      std::int32_t capacity, char* errorText);

}  // namespace r3
