#include "records/day_number.h"

namespace r3 {
namespace {

// Julian leap years before the calendar reform, Gregorian ones from 1582 on.
bool IsLeapYear(std::int32_t year) {
  if (year < 1582) return year % 4 == 0;
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

std::int32_t DaysInMonth(std::int32_t year, std::int32_t month) {
  static const std::int32_t kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

}  // namespace

std::int32_t DayNumberOfDate(std::int32_t year, std::int32_t month, std::int32_t day) noexcept {
  if (year < -4713) return -1;
  if (month < 1 || month > 12) return -1;
  if (day < 1 || day > DaysInMonth(year, month)) return -1;
  // The count has no year 0: year -1 is followed by year 1.
  std::int32_t y = year < 0 ? year + 1 : year;
  std::int32_t m = month;
  if (month <= 2) {
    y -= 1;
    m = month + 12;
  }
  std::int32_t correction = 0;
  // From the first Gregorian day on, leave out the century days the Julian
  // calendar counts as leap days.
  if (10000 * static_cast<std::int64_t>(y) + 100 * m + day >= 15821015) {
    const std::int32_t century = y / 100;
    correction = 2 - century + century / 4;
  }
  // Whole days of the years and of the months (March first) before; integer
  // division truncates as the decimal factors 365.25 and 30.6001 would.
  return static_cast<std::int32_t>(1461 * static_cast<std::int64_t>(y) / 4 + 306001 * (m + 1) / 10000 + day +
                                   1720994 + correction);
}

}  // namespace r3
