#include "query/abap_literal.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "interface/value_type.h"

namespace r3 {
namespace {

// Appends text to out (kLiteralMax characters at most) and keeps it
// NUL-terminated.
struct LiteralWriter {
  char* out;
  int length = 0;
  void Put(char c) {
    if (length < kLiteralMax) out[length++] = c;
    out[length] = '\0';
  }
  void Put(const char* text) {
    while (*text != '\0') Put(*text++);
  }
};

// Removes the trailing zeros of the fraction in digits (which holds a
// decimal point), keeping the point.
void StripFractionZeros(char* digits) {
  std::size_t length = std::strlen(digits);
  while (length > 0 && digits[length - 1] == '0') digits[--length] = '\0';
}

// A packed number: 14 fraction digits, plain notation, trailing zeros of the
// fraction removed.
void FormatPacked(double value, LiteralWriter& out) {
  if (value == 0.0) value = 0.0;  // no sign for a negative zero
  char digits[400];
  std::snprintf(digits, sizeof digits, "%.14f", value);
  StripFractionZeros(digits);
  out.Put('\'');
  out.Put(digits);
  out.Put('\'');
}

// Any other number: 15 significant digits, plain notation when the first
// significant digit lies from 10^-1 to 10^14, else one digit, the fraction
// and a signed three-digit exponent; trailing zeros of the fraction removed.
void FormatGeneral(double value, LiteralWriter& out) {
  char digits[400];
  if (value == 0.0 || !std::isfinite(value)) {
    std::snprintf(digits, sizeof digits, "0.");
  } else {
    char scientific[64];
    std::snprintf(scientific, sizeof scientific, "%.14e", value);
    const char* e = std::strchr(scientific, 'e');
    int exponent = e != nullptr ? std::atoi(e + 1) : 0;
    if (exponent >= -1 && exponent <= 14) {
      std::snprintf(digits, sizeof digits, "%#.*f", 15 - (exponent + 1), value);
      StripFractionZeros(digits);
    } else {
      char mantissa[64];
      std::snprintf(mantissa, sizeof mantissa, "%.*s", static_cast<int>(e - scientific), scientific);
      StripFractionZeros(mantissa);
      std::snprintf(digits, sizeof digits, "%se%c%03d", mantissa, exponent < 0 ? '-' : '+',
                    std::abs(exponent));
    }
  }
  out.Put('\'');
  out.Put(digits);
  out.Put('\'');
}

void FormatText(const char* text, LiteralWriter& out) {
  out.Put('\'');
  for (const char* c = text; *c != '\0'; ++c) {
    if (*c == '\'') out.Put('\'');
    out.Put(*c);
  }
  out.Put('\'');
}

struct TimeOfDay {
  int hours, minutes, seconds;
};

TimeOfDay SplitSeconds(std::uint32_t value) {
  return {static_cast<int>(value / 3600), static_cast<int>(value % 3600 / 60),
          static_cast<int>(value % 60)};
}

}  // namespace

int FormatAbapLiteral(std::uint16_t valueType, char sapType, const void* value, char* text,
                      char* /*errorText*/) noexcept {
  LiteralWriter out{text};
  text[0] = '\0';
  char buffer[64];
  switch (valueType) {
    case kValueByte:
      std::snprintf(buffer, sizeof buffer, "%d", *static_cast<const std::uint8_t*>(value));
      out.Put(buffer);
      break;
    case kValueInt16: {
      std::int16_t v;
      std::memcpy(&v, value, sizeof v);
      std::snprintf(buffer, sizeof buffer, "%d", v);
      out.Put(buffer);
      break;
    }
    case kValueInt32: {
      std::int32_t v;
      std::memcpy(&v, value, sizeof v);
      std::snprintf(buffer, sizeof buffer, "%ld", static_cast<long>(v));
      out.Put(buffer);
      break;
    }
    case kValueUInt32: {
      std::uint32_t v;
      std::memcpy(&v, value, sizeof v);
      std::snprintf(buffer, sizeof buffer, "%lu", static_cast<unsigned long>(v));
      out.Put(buffer);
      break;
    }
    case kValueNumber:
    case kValueCurrency: {
      double v;
      std::memcpy(&v, value, sizeof v);
      v /= 100.0;
      if (sapType == 'P' || sapType == 'p' || sapType == '$') {
        FormatPacked(v, out);
      } else {
        FormatGeneral(v, out);
      }
      break;
    }
    case kValueBoolean: {
      std::int16_t v;
      std::memcpy(&v, value, sizeof v);
      out.Put(v == 1 ? "1" : "0");
      break;
    }
    case kValueDate: {
      std::uint32_t dayNumber;
      std::memcpy(&dayNumber, value, sizeof dayNumber);
      std::int16_t year;
      std::uint16_t month, day;
      DayNumberToDate(dayNumber, &year, &month, &day);
      std::snprintf(buffer, sizeof buffer, "'%.4d%.2d%.2d'", year, month, day);
      out.Put(buffer);
      break;
    }
    case kValueTime: {
      std::uint32_t seconds;
      std::memcpy(&seconds, value, sizeof seconds);
      TimeOfDay t = SplitSeconds(seconds);
      std::snprintf(buffer, sizeof buffer, "'%.2d%.2d%.2d'", t.hours, t.minutes, t.seconds);
      out.Put(buffer);
      break;
    }
    case kValueDateTime: {
      static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
      std::uint32_t parts[2];
      std::memcpy(parts, value, sizeof parts);
      std::int16_t year;
      std::uint16_t month, day;
      DayNumberToDate(parts[0], &year, &month, &day);
      TimeOfDay t = SplitSeconds(parts[1]);
      const char* name = month >= 1 && month <= 12 ? kMonths[month - 1] : "";
      // Quoted with single quotes: a double quote opens a comment in ABAP.
      if (t.hours < 12) {
        std::snprintf(buffer, sizeof buffer, "'%s %d %d %02d:%02d:%02dAM'", name, day, year,
                      t.hours, t.minutes, t.seconds);
      } else {
        std::snprintf(buffer, sizeof buffer, "'%s %d %d %02d:%02d:%02dPM'", name, day, year,
                      t.hours - 12, t.minutes, t.seconds);
      }
      out.Put(buffer);
      break;
    }
    default:  // strings, and every code without a rule of its own
      FormatText(static_cast<const char*>(value), out);
      break;
  }
  return 0;
}

int ConvertPatternValue(const char* literal, char* pattern) noexcept {
  LiteralWriter out{pattern};
  pattern[0] = '\0';
  const char* like = std::strstr(literal, kLikeKeyword);
  const char* start = like == nullptr ? std::strstr(literal, kStartWithKeyword) : nullptr;
  if (like == nullptr && start == nullptr) {
    out.Put(literal);
    return 0;
  }
  out.Put('\'');
  if (like != nullptr) {
    for (const char* c = like + std::strlen(kLikeKeyword); *c != '\0'; ++c) {
      if (*c == '\\') {
        if (*++c == '\0') break;
        out.Put(*c);
      } else if (*c == '*') {
        out.Put('%');
      } else if (*c == '?') {
        out.Put('_');
      } else {
        out.Put(*c);
      }
    }
  } else {
    for (const char* c = start + std::strlen(kStartWithKeyword); *c != '\0'; ++c) {
      if (*c == '\'' && c[1] == '\0') out.Put('%');
      out.Put(*c);
    }
  }
  return 1;
}

void DayNumberToDate(std::uint32_t dayNumber, std::int16_t* year, std::uint16_t* month,
                     std::uint16_t* day) noexcept {
  if (dayNumber == 0 || dayNumber == 0xFFFFFFFFu) {
    *year = 1900;
    *month = 1;
    *day = 1;
    return;
  }
  long long j = static_cast<long long>(dayNumber) + 1;
  long long a = j;
  if (j >= 2299161) {
    long long alpha = static_cast<long long>((static_cast<double>(j) - 1867216.25) * 2.7379070069885075e-05);
    a = alpha - alpha / 4 + j + 1;
  }
  long long b = a >= 1721424 ? a + 1524 : a + 1158;
  long long c = static_cast<long long>((static_cast<double>(b) - 122.1) * 0.0027378507871321013);
  long long dd = static_cast<long long>(static_cast<double>(c) * 365.25);
  long long e = static_cast<long long>(static_cast<double>(b - dd) * 0.03267963176590926);
  long long d = b - static_cast<long long>(static_cast<double>(e) * 30.6001) - dd;
  long long m = static_cast<double>(e) < 13.5 ? e - 1 : e - 13;
  long long y = static_cast<double>(m) > 2.5 ? c - 4716 : c - 4715;
  *year = static_cast<std::int16_t>(y);
  *month = static_cast<std::uint16_t>(m);
  *day = static_cast<std::uint16_t>(d);
}

}  // namespace r3
