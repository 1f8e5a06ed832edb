// Writing the report engine's values as ABAP literals for the where clauses
// of the query programs, and the day numbers of dates.
#pragma once

#include <cstdint>

#include "interface/result_codes.h"

namespace r3 {

// Longest literal or pattern; the buffers hold one byte more.
inline constexpr int kLiteralMax = 255;

// Writes the value (in the report engine's form for valueType) into text
// (256 bytes) as an ABAP literal. sapType is the field's SAP type character,
// 0 when unknown. Integers are written bare, everything else quoted; texts
// have each quote doubled, so a value never ends its literal. A type code
// without its own rule is written as a text.
// Numbers are written as the user typed them: 15 significant digits, the
// trailing zeros of the fraction removed. For "P", "p" and "$" (packed) the
// notation is plain with at most 14 decimals, so that a comparison in the
// program meets the field's own value exactly; other fields take exponent
// notation outside 10^-1 to 10^14.
// Returns kOk, or kFailed when the value cannot be a literal (a text with a
// line break or another control character, a literal longer than
// kLiteralMax, a number that is infinite or not a number): then text is
// empty and errorText (kErrorTextSize bytes; may be null) says why.
[[nodiscard]] Result FormatAbapLiteral(std::uint16_t valueType, char sapType, const void* value, char* text,
                                       char* errorText) noexcept;

// Whether a literal made by FormatAbapLiteral reads as a number when the
// program converts it to a packed number, as it does to compare it with a
// numeric-text field: a bare integer, or a quoted text of blanks, a sign in
// front or behind, digits and at most one decimal point. A text that does
// not would end the program with CONVT_NO_NUMBER.
bool IsNumberLiteral(const char* literal) noexcept;

// The date of a day number (the Julian day number minus 1); 0 and
// 0xFFFFFFFF give 1900-01-01.
void DayNumberToDate(std::uint32_t dayNumber, std::int16_t* year, std::uint16_t* month,
                     std::uint16_t* day) noexcept;

}  // namespace r3
