// How one SAP field appears to the report engine: its type code and value
// size (from the type mapping) and its string form. The row set builds one
// ColumnSpec per FieldDescription when it is prepared.
#pragma once

#include <cstdint>

#include "model/field_description.h"

namespace r3 {

struct ColumnSpec {
  char name[kFieldNameMax + 1];  // copy of the field name
  std::uint16_t altType;         // type of the string form: always 11
  std::uint16_t type;            // report-engine type code
  std::uint16_t displayLength;   // characters of the string form + 1 (DisplayLengthOf)
  std::uint16_t size;            // bytes of the value in the report engine's record
};

// The report-engine type code and value size of a SAP type.
struct SapTypeMapping {
  std::uint16_t type;
  std::uint16_t size;
};

// Maps a SAP internal type letter (either case, or '$' for currency) and an
// internal length: currency 7/8, B and S 2/2, C and N up to 255 characters
// 11/length+1 and longer ones memo 13/10, D 9/4, F and P 6/8, I 4/4, T 10/4,
// anything else 255/0.
SapTypeMapping MapSapType(char sapType, std::int32_t length) noexcept;

// The room of a field's string form with its NUL. A number gets the widest
// text the server writes for its type, so that its string form is never cut:
// a packed number (P, and "$" for currency) 2 * length - 1 digits, its sign,
// a decimal point and the zero before it when all digits are decimals; INT4 (I) "-2147483648", INT2 (s) "-32768", INT1 (b)
// "255"; a float (F) its full exponent form "-1.7976931348623157E+308". Every
// other type (C, N, D, T, X ...) gets its SAP length plus 1. Letters in
// either case. A column keeps the low 16 bits; the query compares the whole
// value with what the report engine hands back.
std::uint32_t DisplayLengthOf(char sapType, std::int32_t length) noexcept;

// Fills spec from the field: name, type and size by MapSapType, altType 11,
// displayLength by DisplayLengthOf.
void FillColumnSpec(ColumnSpec& spec, const FieldDescription& field) noexcept;

}  // namespace r3
