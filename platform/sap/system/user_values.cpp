// Strict reading of user-written values, type by type.
#include "user_values.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "code_page.h"
#include "field_types.h"

namespace r3sim {

namespace {

using abap::DictField;
using abap::SqlValue;

bool AllDigits(std::string_view text) {
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  return !text.empty();
}

std::string_view Trimmed(std::string_view text) {
  size_t b = text.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  return text.substr(b, text.find_last_not_of(' ') - b + 1);
}

size_t Length(const DictField& field) { return static_cast<size_t>(field.leng > 0 ? field.leng : field.intlen); }

// The digits of a date or time written with or without its separators:
// "2024-01-05" or "20240105", "08:30:00" or "083000".
bool Digits(std::string_view text, char separator, std::string& digits) {
  size_t plain = separator == '-' ? 8 : 6;
  if (text.size() == plain && AllDigits(text)) {
    digits = text;
    return true;
  }
  size_t first = separator == '-' ? 4 : 2;
  if (text.size() != plain + 2 || text[first] != separator || text[first + 3] != separator) return false;
  digits = std::string(text.substr(0, first)) + std::string(text.substr(first + 1, 2)) +
           std::string(text.substr(first + 4, 2));
  return AllDigits(digits);
}

bool ValidDate(const std::string& d) {
  if (d == "00000000") return true;
  int year = std::stoi(d.substr(0, 4)), month = std::stoi(d.substr(4, 2)), day = std::stoi(d.substr(6, 2));
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (year < 1 || month < 1 || month > 12 || day < 1) return false;
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return day <= days[month - 1] + (month == 2 && leap ? 1 : 0);
}

bool Integer(const DictField& field, std::string_view text, SqlValue& value, std::string& problem) {
  std::string_view digits = text;
  if (!digits.empty() && (digits[0] == '-' || digits[0] == '+')) digits.remove_prefix(1);
  if (!AllDigits(digits) || digits.size() > 12) {
    problem = "'" + std::string(text) + "' is not a whole number";
    return false;
  }
  long long n = std::stoll(std::string(text));
  long long low = field.inttype == 'I' ? -2147483648LL : field.inttype == 's' ? -32768 : 0;
  long long high = field.inttype == 'I' ? 2147483647LL : field.inttype == 's' ? 32767 : 255;
  if (n < low || n > high) {
    problem = std::string(text) + " is outside " + std::to_string(low) + " to " + std::to_string(high);
    return false;
  }
  value = SqlValue::OfInteger(n);
  return true;
}

bool Packed(const DictField& field, std::string_view text, SqlValue& value, std::string& problem) {
  std::string_view number = text;
  if (!number.empty() && (number[0] == '-' || number[0] == '+')) number.remove_prefix(1);
  size_t point = number.find('.');
  std::string_view integer = number.substr(0, point);
  std::string_view fraction = point == std::string_view::npos ? std::string_view() : number.substr(point + 1);
  bool digits = (integer.empty() || AllDigits(integer)) && (fraction.empty() || AllDigits(fraction)) &&
                (!integer.empty() || !fraction.empty());
  if (!digits) {
    problem = "'" + std::string(text) + "' is not a number (digits with a point, a sign in front)";
    return false;
  }
  size_t used = fraction.find_last_not_of('0');
  size_t decimals = used == std::string_view::npos ? 0 : used + 1;
  size_t first = integer.find_first_not_of('0');
  size_t places = first == std::string_view::npos ? 0 : integer.size() - first;
  if (decimals > static_cast<size_t>(field.decimals) ||
      places > static_cast<size_t>(field.leng - field.decimals)) {
    problem = std::string(text) + " does not fit " + std::to_string(field.leng - field.decimals) + " digits and " +
              std::to_string(field.decimals) + " decimals";
    return false;
  }
  value = SqlValue::OfDecimal(CanonicalDecimal(text, field.decimals));
  return true;
}

bool Float(std::string_view text, SqlValue& value, std::string& problem) {
  std::string copy(text);
  bool plain = copy.find_first_not_of("0123456789+-.eE") == std::string::npos;
  char* end = nullptr;
  errno = 0;
  double d = plain && !copy.empty() ? std::strtod(copy.c_str(), &end) : 0.0;
  if (!plain || copy.empty() || end != copy.c_str() + copy.size() || errno == ERANGE || !std::isfinite(d)) {
    problem = "'" + copy + "' is not a floating-point number";
    return false;
  }
  value = SqlValue::OfReal(d);
  return true;
}

}  // namespace

bool ParseUserValue(const DictField& field, std::string_view raw, SqlValue& value, std::string& problem) {
  std::string_view text = field.inttype == 'C' || field.inttype == 'g' ? raw : Trimmed(raw);
  if (text.empty()) {
    value = InitialValue(field);
    return true;
  }
  switch (field.inttype) {
    case 'C':
    case 'g': {
      std::string latin1 = Utf8ToLatin1(text);
      if (Latin1ToUtf8(latin1) != text) {
        problem = "the text has characters that the system's code page (Latin-1) lacks";
        return false;
      }
      if (field.inttype == 'C' && TrimRight(latin1).size() > Length(field)) {
        problem = "'" + std::string(text) + "' is longer than " + std::to_string(Length(field)) + " characters";
        return false;
      }
      value = SqlValue::OfText(field.inttype == 'C' ? TrimRight(text) : std::string(text));
      return true;
    }
    case 'N':
      if (!AllDigits(text) || text.size() > Length(field)) {
        problem = "'" + std::string(text) + "' is not a number of at most " + std::to_string(Length(field)) +
                  " digits";
        return false;
      }
      value = SqlValue::OfText(std::string(Length(field) - text.size(), '0') + std::string(text));
      return true;
    case 'D': {
      std::string digits;
      if (!Digits(text, '-', digits) || !ValidDate(digits)) {
        problem = "'" + std::string(text) + "' is not a date (YYYYMMDD or YYYY-MM-DD)";
        return false;
      }
      value = SqlValue::OfText(digits);
      return true;
    }
    case 'T': {
      std::string digits;
      if (!Digits(text, ':', digits) || std::stoi(digits.substr(0, 2)) > 23 ||
          std::stoi(digits.substr(2, 2)) > 59 || std::stoi(digits.substr(4, 2)) > 59) {
        problem = "'" + std::string(text) + "' is not a time (HHMMSS or HH:MM:SS)";
        return false;
      }
      value = SqlValue::OfText(digits);
      return true;
    }
    case 'I':
    case 's':
    case 'b': return Integer(field, text, value, problem);
    case 'P': return Packed(field, text, value, problem);
    case 'F': return Float(text, value, problem);
    case 'X': {
      bool hex = text.find_first_not_of("0123456789abcdefABCDEF") == std::string_view::npos;
      if (!hex || text.size() % 2 != 0 || text.size() / 2 > Length(field)) {
        problem = "'" + std::string(text) + "' is not at most " + std::to_string(Length(field)) +
                  " bytes in hexadecimal digits";
        return false;
      }
      value = ConvertForField(field, SqlValue::OfRaw(UpperCase(std::string(text))));
      return true;
    }
    default:
      problem = std::string("the field's type ") + field.inttype + " cannot be loaded";
      return false;
  }
}

}  // namespace r3sim
