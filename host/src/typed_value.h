// Values in the report engine's forms, by value type code: what a selection
// or lookup value is handed over as, and how a delivered value reads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "value_type.h"

namespace host {

// The name of a value type code (r3::ValueType) for listings.
const char* ValueTypeName(std::uint16_t type);

// The day number of a date; dates before 15 October 1582 count in the
// Julian calendar. -1 for a date that does not exist.
std::int32_t DayNumber(int year, int month, int day);
// The date of a day number as YYYY-MM-DD.
std::string DateOfDayNumber(std::int32_t dayNumber);

// A value typed by a report designer (UTF-8) in the form for the type:
// dates as YYYY-MM-DD or YYYYMMDD, times as HH:MM:SS or HHMMSS, numbers with
// a decimal point. Throws HostError when the text does not fit the type.
std::vector<unsigned char> EncodeValue(std::uint16_t type, const std::string& text);

// One delivered value, ready for output.
struct Cell {
  bool null = true;
  bool numeric = false;  // a number in JSON and right-aligned in a table
  bool longText = false;  // from the memo store: shortened in a table
  std::string text;      // UTF-8
};

// The value at bytes for the type (the memo type is read by the caller).
Cell DecodeValue(std::uint16_t type, const unsigned char* bytes, std::uint16_t size);

// The number form of a number or currency value: at most two decimals for
// a currency amount, as many as it has for a number.
std::string FormatHundredths(double hundredths, bool currency);

}  // namespace host
