// One SAP field of an opened data file, as the field-list programs return it.
// The data file's row set owns the array; the FieldInfo records handed to the
// report engine point into `text`, so a description lives as long as the
// data file.
#pragma once

#include <cstdint>

namespace r3 {

// Longest field name and description a FieldDescription keeps; longer values
// from the server are cut.
inline constexpr int kFieldNameMax = 80;
inline constexpr int kFieldTextMax = 80;

struct FieldDescription {
  char name[kFieldNameMax + 1];  // SAP field name, NUL-terminated
  char type;                     // ABAP internal type (C, N, D, T, P, I, F, X, b, s ...),
                                 // or '$' for a field of dictionary type CURR
  std::int32_t length;           // internal length in bytes
  std::int32_t offset;           // offset in the table row; 0 for cluster fields
  char text[kFieldTextMax + 1];  // description in the logon language, NUL-terminated
};

}  // namespace r3
