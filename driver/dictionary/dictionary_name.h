// What a name the driver writes into a generated program may hold.
#pragma once

namespace r3 {

// Longest name of a dictionary object.
inline constexpr int kDictionaryNameMax = 30;

// True for a dictionary name: 1 to 30 characters, each an ASCII letter, a
// digit, "_" or "/" (namespaces). Such a name needs no quoting anywhere in
// ABAP, whether inside a literal or as a table name of a statement.
bool IsDictionaryName(const char* name) noexcept;

}  // namespace r3
