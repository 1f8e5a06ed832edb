#include "query/abap_literal.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "interface/value_type.h"

namespace r3 {
namespace {

// A packed number holds at most 14 decimals: a value written with more
// could never equal one.
constexpr int kPackedDecimalsMax = 14;

// Appends text to out (kLiteralMax characters at most) and keeps it
// NUL-terminated; remembers whether anything had to be left out.
struct LiteralWriter {
  char* out;
  int length = 0;
  bool cut = false;
  void Put(char c) {
    if (length < kLiteralMax) {
      out[length++] = c;
    } else {
      cut = true;
    }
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

// The number as the user typed it, in plain notation: its 15 significant
// digits (all a double holds of a typed decimal), rounded half away from
// zero to at most maxFraction decimals, the trailing zeros of the fraction
// removed, the decimal point kept. value is finite.
void PlainDecimal(double value, int maxFraction, LiteralWriter& out) {
  char scientific[64];
  std::snprintf(scientific, sizeof scientific, "%.14e", value);
  const bool negative = scientific[0] == '-';
  const char* mantissa = scientific + (negative ? 1 : 0);
  const char* e = std::strchr(mantissa, 'e');
  const int exponent = e != nullptr ? std::atoi(e + 1) : 0;
  char significant[16];
  int count = 0;
  for (const char* c = mantissa; c != e && *c != '\0' && count < 15; ++c) {
    if (*c >= '0' && *c <= '9') significant[count++] = *c;
  }
  // Significant digit k stands for 10^(exponent - k). Room for 309 integer
  // digits, a carry in front and the decimals.
  char digits[400];
  int length = 0;
  digits[length++] = '0';
  if (exponent >= 0) {
    for (int k = 0; k <= exponent; ++k) digits[length++] = k < count ? significant[k] : '0';
  } else {
    digits[length++] = '0';
  }
  const int point = length;
  // Decimal j stands for 10^-(j + 1); one more than kept decides the rounding.
  for (int j = 0; j <= maxFraction; ++j) {
    const int k = exponent + j + 1;
    if (k >= count) break;
    digits[length++] = k >= 0 ? significant[k] : '0';
  }
  if (length - point > maxFraction) {
    bool up = digits[--length] >= '5';
    for (int i = length - 1; up && i >= 0; --i) {
      if (digits[i] == '9') {
        digits[i] = '0';
      } else {
        ++digits[i];
        up = false;
      }
    }
  }
  digits[length] = '\0';
  char fractionText[32];
  std::snprintf(fractionText, sizeof fractionText, "%s", digits + point);
  digits[point] = '\0';
  StripFractionZeros(fractionText);
  const char* integer = digits[0] == '0' ? digits + 1 : digits;  // no carry
  bool zero = true;
  for (const char* c = digits; *c != '\0'; ++c) zero = zero && *c == '0';
  for (const char* c = fractionText; *c != '\0'; ++c) zero = zero && *c == '0';
  if (negative && !zero) out.Put('-');
  out.Put(integer);
  out.Put('.');
  out.Put(fractionText);
}

// Any other number: 15 significant digits, plain notation when the first
// significant digit lies from 10^-1 to 10^14, else one digit, the fraction
// and a signed three-digit exponent; trailing zeros of the fraction removed.
void FormatGeneral(double value, LiteralWriter& out) {
  char digits[400];
  if (value == 0.0) {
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

// Where text holds a character that no literal can: a line break ends the
// source line, and the other control characters are refused with it. Null
// when there is none.
const char* ControlCharacter(const char* text) {
  for (const char* c = text; *c != '\0'; ++c) {
    if (static_cast<unsigned char>(*c) < 0x20) return c;
  }
  return nullptr;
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

// Leaves text empty, writes the reason into errorText (when given) and
// returns kFailed.
Result Refuse(char* text, char* errorText, const char* format, ...) __attribute__((format(printf, 3, 4)));
Result Refuse(char* text, char* errorText, const char* format, ...) {
  text[0] = '\0';
  if (errorText != nullptr) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(errorText, kErrorTextSize, format, args);
    va_end(args);
  }
  return kFailed;
}

}  // namespace

Result FormatAbapLiteral(std::uint16_t valueType, char sapType, const void* value, char* text,
                         char* errorText) noexcept {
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
      if (!std::isfinite(v)) {
        return Refuse(text, errorText, "The number of a selection or lookup is infinite or not a number.");
      }
      if (sapType == 'P' || sapType == 'p' || sapType == '$') {
        out.Put('\'');
        PlainDecimal(v, kPackedDecimalsMax, out);
        out.Put('\'');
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
    default: {  // strings, and every code without a rule of its own
      const char* valueText = static_cast<const char*>(value);
      if (const char* control = ControlCharacter(valueText)) {
        return Refuse(text, errorText,
                      "The value %.*s... holds a line break or another control character, which a "
                      "query cannot hold.",
                      static_cast<int>(control - valueText < 40 ? control - valueText : 40), valueText);
      }
      FormatText(valueText, out);
      break;
    }
  }
  // A cut literal could end early, at a quote of a doubled pair.
  if (out.cut) return Refuse(text, errorText, "The value %.40s... is too long for a query.", text + 1);
  return kOk;
}

bool IsNumberLiteral(const char* literal) noexcept {
  std::size_t length = std::strlen(literal);
  if (length == 0 || literal[0] != '\'') return true;  // a bare integer
  if (length < 2 || literal[length - 1] != '\'') return false;
  const char* begin = literal + 1;
  const char* end = literal + length - 1;
  while (begin < end && *begin == ' ') ++begin;
  while (end > begin && end[-1] == ' ') --end;
  if (begin == end) return true;  // blank: the number 0
  bool leadingSign = false;
  if (*begin == '-' || *begin == '+') {
    leadingSign = true;
    ++begin;
    while (begin < end && *begin == ' ') ++begin;
  }
  if (end > begin && (end[-1] == '-' || end[-1] == '+')) {
    if (leadingSign) return false;
    --end;
    while (end > begin && end[-1] == ' ') --end;
  }
  bool digit = false, point = false;
  for (const char* c = begin; c < end; ++c) {
    if (*c >= '0' && *c <= '9') {
      digit = true;
    } else if (*c == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  return digit;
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
