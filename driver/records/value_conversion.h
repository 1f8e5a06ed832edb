// Turning the text of a value slot into the report engine's representation
// of a column: integers, numbers and currency amounts times 100, dates as day
// numbers, times as seconds of the day, strings and memo references.
#pragma once

#include <cstdint>

#include "interface/result_codes.h"
#include "model/column.h"
#include "model/value_slot.h"

namespace r3 {

// Writes the value of slot for the column's type at destination and sets
// *nullFlag (1 null, 0 a value). A text that is not a value of the type, and
// a number whose hundredfold is no finite double, is delivered as null,
// destination unwritten. Answers kOk, or kInvalidArgument (null) for a type
// code without a conversion.
[[nodiscard]] Result ConvertValue(const ValueSlot& slot, const ColumnBase& column, void* destination,
                                  std::uint16_t* nullFlag) noexcept;

// The same for the column's string form (altType): kValueString copies the
// text cut to displayLength - 1 characters, kValueDate converts as a date;
// kInvalidArgument (null) for any other.
[[nodiscard]] Result ConvertStringForm(const ValueSlot& slot, const ColumnBase& column, void* destination,
                                       std::uint16_t* nullFlag) noexcept;

}  // namespace r3
