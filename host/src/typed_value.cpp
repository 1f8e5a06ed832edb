#include "typed_value.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "driver_error.h"
#include "text_encoding.h"

namespace host {
namespace {

bool IsLeap(int year) {
  if (year < 1582) return year % 4 == 0;
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

bool AllDigits(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

long long ParseInteger(const std::string& text, long long low, long long high, const char* what) {
  errno = 0;
  char* end = nullptr;
  long long value = std::strtoll(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || errno != 0 || value < low || value > high) {
    throw HostError("\"" + text + "\" is not " + what);
  }
  return value;
}

template <class T>
std::vector<unsigned char> BytesOf(T value) {
  std::vector<unsigned char> bytes(sizeof value);
  std::memcpy(bytes.data(), &value, sizeof value);
  return bytes;
}

template <class T>
T Read(const unsigned char* bytes) {
  T value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

}  // namespace

const char* ValueTypeName(std::uint16_t type) {
  switch (type) {
    case r3::kValueInt16: return "int16";
    case r3::kValueInt32: return "int32";
    case r3::kValueUInt32: return "uint32";
    case r3::kValueNumber: return "number";
    case r3::kValueCurrency: return "currency";
    case r3::kValueDate: return "date";
    case r3::kValueTime: return "time";
    case r3::kValueString: return "string";
    case r3::kValueMemo: return "memo";
    default: return "unsupported";
  }
}

std::int32_t DayNumber(int year, int month, int day) {
  if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) return -1;
  // Julian day number at noon, counted by the calendar in use on that day.
  long long y = year, m = month;
  if (m <= 2) {
    --y;
    m += 12;
  }
  long long b = 0;
  if (year * 10000LL + month * 100 + day >= 15821015) {
    long long a = y / 100;
    b = 2 - a + a / 4;
  }
  long long jdn = static_cast<long long>(std::floor(365.25 * static_cast<double>(y + 4716))) +
                  static_cast<long long>(std::floor(30.6001 * static_cast<double>(m + 1))) + day + b - 1524;
  return static_cast<std::int32_t>(jdn - 1);
}

std::string DateOfDayNumber(std::int32_t dayNumber) {
  long long j = static_cast<long long>(dayNumber) + 1;
  long long a = j;
  if (j >= 2299161) {
    long long alpha = static_cast<long long>(std::floor((static_cast<double>(j) - 1867216.25) / 36524.25));
    a = j + 1 + alpha - alpha / 4;
  }
  long long b = a + 1524;
  long long c = static_cast<long long>(std::floor((static_cast<double>(b) - 122.1) / 365.25));
  long long d = static_cast<long long>(std::floor(365.25 * static_cast<double>(c)));
  long long e = static_cast<long long>(std::floor(static_cast<double>(b - d) / 30.6001));
  long long day = b - d - static_cast<long long>(std::floor(30.6001 * static_cast<double>(e)));
  long long month = e < 14 ? e - 1 : e - 13;
  long long year = month > 2 ? c - 4716 : c - 4715;
  char text[80];
  std::snprintf(text, sizeof text, "%04lld-%02lld-%02lld", year, month, day);
  return text;
}

std::vector<unsigned char> EncodeValue(std::uint16_t type, const std::string& text) {
  switch (type) {
    case r3::kValueInt16:
      return BytesOf(static_cast<std::int16_t>(ParseInteger(text, -32768, 32767, "a 16-bit integer")));
    case r3::kValueInt32:
      return BytesOf(static_cast<std::int32_t>(ParseInteger(text, INT32_MIN, INT32_MAX, "an integer")));
    case r3::kValueUInt32:
      return BytesOf(static_cast<std::uint32_t>(ParseInteger(text, 0, UINT32_MAX, "an unsigned integer")));
    case r3::kValueNumber:
    case r3::kValueCurrency: {
      errno = 0;
      char* end = nullptr;
      double value = std::strtod(text.c_str(), &end);
      if (text.empty() || *end != '\0' || errno != 0 || !std::isfinite(value)) {
        throw HostError("\"" + text + "\" is not a number (write 12.5 or -3)");
      }
      return BytesOf(value * 100.0);
    }
    case r3::kValueDate: {
      std::string digits;
      for (char c : text) {
        if (c != '-') digits += c;
      }
      if (digits.size() != 8 || !AllDigits(digits)) throw HostError("\"" + text + "\" is not a date (write YYYY-MM-DD)");
      std::int32_t dayNumber = DayNumber(std::atoi(digits.substr(0, 4).c_str()), std::atoi(digits.substr(4, 2).c_str()),
                                         std::atoi(digits.substr(6, 2).c_str()));
      if (dayNumber < 0) throw HostError("\"" + text + "\" is not a date of the calendar");
      return BytesOf(dayNumber);
    }
    case r3::kValueTime: {
      std::string digits;
      for (char c : text) {
        if (c != ':') digits += c;
      }
      if (digits.size() != 6 || !AllDigits(digits)) throw HostError("\"" + text + "\" is not a time (write HH:MM:SS)");
      int h = std::atoi(digits.substr(0, 2).c_str()), m = std::atoi(digits.substr(2, 2).c_str()),
          s = std::atoi(digits.substr(4, 2).c_str());
      if (h > 23 || m > 59 || s > 59) throw HostError("\"" + text + "\" is not a time of day");
      return BytesOf(static_cast<std::uint32_t>(h * 3600 + m * 60 + s));
    }
    case r3::kValueString: {
      std::string latin = Utf8ToLatin1(text, "\"" + text + "\"");
      std::vector<unsigned char> bytes(latin.begin(), latin.end());
      bytes.push_back(0);
      return bytes;
    }
    case r3::kValueMemo:
      throw HostError("a long text field cannot be selected on");
    default:
      throw HostError("a field of this type cannot be selected on");
  }
}

std::string FormatHundredths(double hundredths, bool currency) {
  char text[64];
  if (currency) {
    std::snprintf(text, sizeof text, "%.2f", hundredths / 100.0);
    if (std::strcmp(text, "-0.00") == 0) return "0.00";
    return text;
  }
  std::snprintf(text, sizeof text, "%.15g", hundredths / 100.0);
  if (std::strcmp(text, "-0") == 0) return "0";
  return text;
}

Cell DecodeValue(std::uint16_t type, const unsigned char* bytes, std::uint16_t size) {
  Cell cell;
  cell.null = false;
  switch (type) {
    case r3::kValueInt16:
      cell.numeric = true;
      cell.text = std::to_string(Read<std::int16_t>(bytes));
      break;
    case r3::kValueInt32:
      cell.numeric = true;
      cell.text = std::to_string(Read<std::int32_t>(bytes));
      break;
    case r3::kValueUInt32:
      cell.numeric = true;
      cell.text = std::to_string(Read<std::uint32_t>(bytes));
      break;
    case r3::kValueNumber:
    case r3::kValueCurrency: {
      double value = Read<double>(bytes);
      cell.numeric = std::isfinite(value);
      cell.text = cell.numeric ? FormatHundredths(value, type == r3::kValueCurrency) : "";
      cell.null = !cell.numeric;
      break;
    }
    case r3::kValueDate: {
      std::int32_t dayNumber = Read<std::int32_t>(bytes);
      cell.text = dayNumber < 0 ? "invalid date" : DateOfDayNumber(dayNumber);
      break;
    }
    case r3::kValueTime: {
      std::uint32_t seconds = Read<std::uint32_t>(bytes);
      char text[16];
      std::snprintf(text, sizeof text, "%02u:%02u:%02u", seconds / 3600 % 100, seconds / 60 % 60, seconds % 60);
      cell.text = text;
      break;
    }
    case r3::kValueString: {
      std::size_t length = strnlen(reinterpret_cast<const char*>(bytes), size);
      cell.text = Latin1ToUtf8(std::string(reinterpret_cast<const char*>(bytes), length));
      break;
    }
    default:
      cell.null = true;
      break;
  }
  return cell;
}

}  // namespace host
