// Writing the report engine's values as ABAP literals for the where clauses
// of the query programs, the pattern values that ask for LIKE, and the day
// numbers of dates.
#pragma once

#include <cstdint>

namespace r3 {

// Longest literal or pattern; the buffers hold one byte more.
inline constexpr int kLiteralMax = 255;

// The pattern keywords a string value may carry.
inline constexpr const char kLikeKeyword[] = "VELDRIX_LIKE";
inline constexpr const char kStartWithKeyword[] = "VELDRIX_STARTWITH";

// Writes the value (in the report engine's form for valueType) into text
// (256 bytes) as an ABAP literal, cut to 255 characters. sapType is the
// field's SAP type character, 0 when unknown; "P", "p" and "$" write numbers
// in plain decimal notation. Integers are written bare, everything else
// quoted; texts have each quote doubled, so a value never ends its literal.
// A type code without its own rule is written as a text. Returns 0.
int FormatAbapLiteral(std::uint16_t valueType, char sapType, const void* value, char* text,
                      char* errorText) noexcept;

// When literal holds a pattern keyword, writes the LIKE pattern of the
// characters after it into pattern (256 bytes) and returns 1; otherwise
// copies literal and returns 0. After VELDRIX_LIKE "*" becomes "%", "?"
// becomes "_" and a backslash takes the next character as it is; after
// VELDRIX_STARTWITH the pattern ends with "%".
int ConvertPatternValue(const char* literal, char* pattern) noexcept;

// The date of a day number (the Julian day number minus 1); 0 and
// 0xFFFFFFFF give 1900-01-01.
void DayNumberToDate(std::uint32_t dayNumber, std::int16_t* year, std::uint16_t* month,
                     std::uint16_t* day) noexcept;

}  // namespace r3
