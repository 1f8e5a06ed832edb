// Turning the text of a value slot into the report engine's representation
// of a column: integers, numbers and currency amounts times 100, dates as day
// numbers, times as seconds of the day, strings and memo references.
#pragma once

#include <cstdint>

#include "model/column.h"
#include "model/value_slot.h"

namespace r3 {

// Writes the value of slot for the column's type at destination and sets
// *nullFlag (1 null, 0 a value). A text that is not a value of the type, and
// a number whose hundredfold is no finite double, is delivered as null,
// destination unwritten. Answers 0, or 7 (null) for a
// type code without a conversion.
int ConvertValue(const ValueSlot& slot, const ColumnBase& column, void* destination,
                 std::uint16_t* nullFlag) noexcept;

// The same for the column's string form (altType): 11 copies the text cut
// to displayLength - 1 characters, 9 converts as a date; 7 otherwise.
int ConvertStringForm(const ValueSlot& slot, const ColumnBase& column, void* destination,
                      std::uint16_t* nullFlag) noexcept;

}  // namespace r3
