// The day number of a calendar date, the count the report engine keeps dates
// in: the Julian day number minus 1, so 2000-01-01 is 2451544. Dates before
// 1582-10-15 count in the Julian calendar, later ones in the Gregorian.
#pragma once

#include <cstdint>

namespace r3 {

// The day number of year-month-day; -1 for a date that does not exist
// (month outside 1 to 12, day outside its month, year before -4713).
std::int32_t DayNumberOfDate(std::int32_t year, std::int32_t month, std::int32_t day) noexcept;

}  // namespace r3
