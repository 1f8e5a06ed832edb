// Values as the differential test writes them down on both sides: the
// report engine's forms of a value (day numbers, seconds, numbers times
// 100), the system file's UTF-8 against the driver's Latin-1, and the text
// a delivered value is compared as. Computed here on their own, never with
// the driver's functions, so that the comparison does not share the
// driver's mistakes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace r3test::differential {

using Row = std::vector<std::string>;
using Rows = std::vector<Row>;

// The report engine's day number of a Gregorian date: the Julian day
// number minus 1 (1970-01-01 is 2440587).
std::int32_t DayNumber(int year, int month, int day);
// The date of a day number, as YYYYMMDD.
std::string DateOfDayNumber(std::int32_t dayNumber);
// The day number of a YYYYMMDD text; -1 for a date that does not exist.
std::int32_t DayNumberOfText(const std::string& yyyymmdd);

std::string Latin1FromUtf8(const std::string& utf8);
std::string Utf8FromLatin1(const std::string& latin1);

// A text as SQL writes it between quotes.
std::string SqlQuoted(const std::string& text);
// A text shown in a failure message: control characters and bytes above
// 126 as \xNN.
std::string Printable(const std::string& text);

// A double as the rows compare it: every digit it holds.
std::string ExactNumber(double value);

// A row in one line, values separated by " | ", long texts shortened.
std::string RowText(const Row& row);

}  // namespace r3test::differential
