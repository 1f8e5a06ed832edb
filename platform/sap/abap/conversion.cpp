// The conversion tables of ABAP, one target type at a time.
#include "abap/conversion.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "abap/errors.h"

namespace abap {
namespace {

[[noreturn]] void NoNumber(const std::string& text) {
  ThrowRuntime("CONVT_NO_NUMBER", "'" + RightTrimmed(text) + "' cannot be interpreted as a number");
}
[[noreturn]] void Overflow(const std::string& what) {
  ThrowRuntime("CONVT_OVERFLOW", "overflow converting " + what);
}

bool IsDigits(const std::string& s) {
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return !s.empty();
}

long long JulianDayNumber(int y, int m, int d, bool julian) {
  long long a = (14 - m) / 12;
  long long yy = y + 4800 - a;
  long long mm = m + 12 * a - 3;
  if (julian) return d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - 32083;
  return d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045;
}

constexpr long long kJdnOfYearOne = 1721424;  // 01.01.0001 in the Julian calendar

bool TimeToSeconds(const std::string& t, long long& secs) {
  if (t.size() != 6 || !IsDigits(t)) return false;
  int h = std::atoi(t.substr(0, 2).c_str()), m = std::atoi(t.substr(2, 2).c_str()),
      s = std::atoi(t.substr(4, 2).c_str());
  if (h > 23 || m > 59 || s > 59) return false;
  secs = h * 3600LL + m * 60LL + s;
  return true;
}

// Valid hex characters from the left, packed; stops at the first other one.
std::string HexToBytes(const std::string& text) {
  std::string nibbles;
  for (char c : text) {
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')) nibbles.push_back(c);
    else break;
  }
  if (nibbles.size() % 2) nibbles.push_back('0');
  std::string out;
  for (size_t i = 0; i < nibbles.size(); i += 2) {
    auto v = [](char c) { return c <= '9' ? c - '0' : c - 'A' + 10; };
    out.push_back(static_cast<char>(v(nibbles[i]) * 16 + v(nibbles[i + 1])));
  }
  return out;
}

// Business notation: digits (with the decimal point), the sign last
// (blank when positive), right-justified; "*" marks a cut number.
std::string BusinessNotation(const Decimal& d, size_t len) {
  std::string s = d.Abs().ToString() + (d.Negative() ? "-" : " ");
  if (s.size() <= len) return std::string(len - s.size(), ' ') + s;
  if (!d.Negative() && s.size() - 1 <= len) {
    s.pop_back();
    return std::string(len - s.size(), ' ') + s;
  }
  if (!d.Negative()) s.pop_back();
  std::string cut = s.substr(s.size() - len);
  if (!cut.empty()) cut[0] = '*';
  return cut;
}

std::string ScientificText(double f, int fractionDigits) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*E", fractionDigits, f);
  // C writes at least two exponent digits, as ABAP does.
  return buf;
}

std::string FloatForC(double f, size_t len) {
  std::string full = ScientificText(f, 16);
  if (full.size() <= len) return std::string(len - full.size(), ' ') + full;
  for (int frac = 15; frac >= 0; --frac) {
    std::string s = ScientificText(f, frac);
    if (frac == 0) {
      // "1E+05" style: drop the point
      size_t e = s.find('E');
      if (e != std::string::npos && e > 0 && s[e - 1] == '.') s.erase(e - 1, 1);
    }
    if (s.size() <= len) return std::string(len - s.size(), ' ') + s;
  }
  return std::string(len, '*');
}

Decimal ParseNumberText(const std::string& text) {
  Decimal d;
  if (!Decimal::Parse(text, d)) NoNumber(text);
  return d;
}

double ParseFloatText(const std::string& text) {
  Decimal d;
  if (Decimal::Parse(text, d)) return d.ToDouble();
  std::string t = text;
  size_t b = t.find_first_not_of(' ');
  size_t e = t.find_last_not_of(' ');
  if (b == std::string::npos) return 0.0;
  t = t.substr(b, e - b + 1);
  char* end = nullptr;
  double v = std::strtod(t.c_str(), &end);
  if (end == t.c_str() || *end != '\0' || !std::isfinite(v)) NoNumber(text);
  for (char c : t) {  // strtod also takes hex, inf and nan; ABAP does not
    if (!((c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-' || c == 'E' || c == 'e')) NoNumber(text);
  }
  return v;
}

// The exact value of an elementary source, as a decimal (F is rounded to
// 16 places). Dates and times give days and seconds, invalid ones 0.
Decimal SourceDecimal(const Value& s, bool& isFloat, double& floatValue) {
  isFloat = false;
  switch (s.kind()) {
    case Kind::C: case Kind::N: case Kind::String: return ParseNumberText(s.Text());
    case Kind::D: {
      long long days = 0;
      if (!DateToDays(s.Text(), days)) days = 0;
      return Decimal::FromInteger(days);
    }
    case Kind::T: {
      long long secs = 0;
      if (!TimeToSeconds(s.Text(), secs)) secs = 0;
      return Decimal::FromInteger(secs);
    }
    case Kind::I: case Kind::Int1: case Kind::Int2: return Decimal::FromInteger(s.integer);
    case Kind::P: return s.packed;
    case Kind::F: {
      isFloat = true;
      floatValue = s.real;
      Decimal d;
      if (!Decimal::FromDouble(s.real, 16, d)) Overflow("a floating point number");
      return d;
    }
    case Kind::X: case Kind::XString: {
      // The last four bytes as a signed integer.
      std::string b = s.Text().size() > 4 ? s.Text().substr(s.Text().size() - 4) : s.Text();
      unsigned long long u = 0;
      for (unsigned char c : b) u = (u << 8) | c;
      long long v = static_cast<long long>(u);
      if (b.size() == 4 && (u & 0x80000000ULL)) v -= 0x100000000LL;
      return Decimal::FromInteger(v);
    }
    default: break;
  }
  ThrowRuntime("OBJECTS_NOT_CONVERTIBLE", "a " + KindName(s.Ty()) + " is not a number");
}

long long SourceInteger(const Value& s, const char* what) {
  bool isFloat = false;
  double f = 0;
  Decimal d = SourceDecimal(s, isFloat, f);
  long long v = 0;
  if (!d.ToInt64(v)) Overflow(what);
  return v;
}

void ToInteger(const Value& s, Value& d) {
  long long v = 0;
  if (s.kind() == Kind::F) {
    double r = std::round(s.real);
    if (!(r >= -2147483648.0 && r <= 2147483647.0)) Overflow("to type I");
    v = static_cast<long long>(r);
  } else {
    v = SourceInteger(s, "to type I");
  }
  long long lo = -2147483648LL, hi = 2147483647LL;
  if (d.kind() == Kind::Int1) { lo = 0; hi = 255; }
  if (d.kind() == Kind::Int2) { lo = -32768; hi = 32767; }
  if (v < lo || v > hi) Overflow(std::to_string(v) + " to type " + static_cast<char>(d.kind()));
  d.integer = v;
}

void ToPacked(const Value& s, Value& d) {
  const Type& t = d.Ty();
  Decimal v;
  if (s.kind() == Kind::F) {
    if (!Decimal::FromDouble(s.real, t.decimals, v)) Overflow("to type P");
  } else {
    bool isFloat = false;
    double f = 0;
    v = SourceDecimal(s, isFloat, f).Rounded(t.decimals);
  }
  v = v.Rounded(t.decimals);
  int maxDigits = 2 * t.length - 1;
  if (static_cast<int>(v.DigitsAtScale().size()) > maxDigits && !v.IsZero()) {
    Overflow(v.ToString() + " to P(" + std::to_string(t.length) + ")");
  }
  d.packed = v;
}

void ToFloat(const Value& s, Value& d) {
  switch (s.kind()) {
    case Kind::C: case Kind::N: case Kind::String: d.real = ParseFloatText(s.Text()); return;
    case Kind::F: d.real = s.real; return;
    case Kind::P: d.real = s.packed.ToDouble(); return;
    default: {
      bool isFloat = false;
      double f = 0;
      d.real = SourceDecimal(s, isFloat, f).ToDouble();
    }
  }
}

// Rounded absolute value as a digit string, for N targets.
std::string AbsDigits(const Value& s) {
  if (s.kind() == Kind::F) {
    double r = std::round(std::fabs(s.real));
    if (!std::isfinite(r)) Overflow("to type N");
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.0f", r);
    return buf;
  }
  bool isFloat = false;
  double f = 0;
  Decimal v = SourceDecimal(s, isFloat, f).Rounded(0).Abs();
  return v.DigitsAtScale();
}

std::string RightJustifyZeros(const std::string& digits, size_t len) {
  if (digits.size() >= len) return digits.substr(digits.size() - len);
  return std::string(len - digits.size(), '0') + digits;
}

std::string LeftJustify(const std::string& s, size_t len) {
  std::string r = s.substr(0, len);
  r.resize(len, ' ');
  return r;
}

std::string ForN(const Value& s, size_t len) {
  switch (s.kind()) {
    case Kind::C: case Kind::String: case Kind::D: case Kind::T: {
      std::string digits;
      for (char c : s.Text()) {
        if (c >= '0' && c <= '9') digits.push_back(c);
      }
      return RightJustifyZeros(digits, len);
    }
    case Kind::N: return RightJustifyZeros(s.Text(), len);
    default: return RightJustifyZeros(AbsDigits(s), len);
  }
}

// The text a character-like target receives, before length adjustment:
// for a string (forString) numbers without blanks, else numbers laid out
// right-justified in a field of len characters.
std::string ForText(const Value& s, size_t len, bool forString) {
  switch (s.kind()) {
    case Kind::C: return forString ? RightTrimmed(s.Text()) : s.Text();
    case Kind::N: case Kind::D: case Kind::T: case Kind::String: return s.Text();
    case Kind::I: case Kind::Int1: case Kind::Int2: {
      Decimal d = Decimal::FromInteger(s.integer);
      if (forString) return d.Abs().ToString() + (d.Negative() ? "-" : "");
      return BusinessNotation(d, len);
    }
    case Kind::P:
      if (forString) return s.packed.Abs().ToString() + (s.packed.Negative() ? "-" : "");
      return BusinessNotation(s.packed, len);
    case Kind::F: {
      if (forString) return ScientificText(s.real, 16);
      return FloatForC(s.real, len);
    }
    case Kind::X: case Kind::XString: return Hex(s.Text());
    default: break;
  }
  ThrowRuntime("OBJECTS_NOT_CONVERTIBLE", "cannot convert a " + KindName(s.Ty()) + " to text");
}

void MoveElementary(const Value& s, Value& d) {
  const Type& t = d.Ty();
  size_t len = static_cast<size_t>(t.length);
  switch (t.kind) {
    case Kind::C:
      if (d.Text().size() == len && s.kind() == Kind::P) {
        // A number in business notation that fits: right-justified, with
        // only the target's old content blanked first.
        std::string digits = s.packed.Abs().ToString() + (s.packed.Negative() ? "-" : " ");
        if (digits.size() <= len) {
          d.PutRightJustified(digits);
          return;
        }
      }
      if (d.Text().size() == len) {
        d.PutLeftJustified(ForText(s, len, false));
      } else {
        d.MutableText() = LeftJustify(ForText(s, len, false), len);
      }
      return;
    case Kind::String: d.MutableText() = ForText(s, 0, true); return;
    case Kind::N: d.MutableText() = ForN(s, len); return;
    case Kind::D:
      if (s.kind() == Kind::T) ThrowRuntime("CONVT_NOT_SUPPORTED", "a time cannot be moved to a date");
      if (IsCharLike(s.kind()) || s.kind() == Kind::X) {
        d.MutableText() = LeftJustify(s.kind() == Kind::X ? Hex(s.Text()) : s.Text(), 8);
      } else {
        d.MutableText() = DaysToDate(s.kind() == Kind::F ? static_cast<long long>(std::round(s.real)) : SourceInteger(s, "to type D"));
      }
      return;
    case Kind::T:
      if (s.kind() == Kind::D) ThrowRuntime("CONVT_NOT_SUPPORTED", "a date cannot be moved to a time");
      if (IsCharLike(s.kind()) || s.kind() == Kind::X) {
        d.MutableText() = LeftJustify(s.kind() == Kind::X ? Hex(s.Text()) : s.Text(), 6);
      } else {
        long long v = s.kind() == Kind::F ? static_cast<long long>(std::fmod(std::round(s.real), 86400.0))
                                          : SourceInteger(s, "to type T");
        v %= 86400;
        if (v < 0) v += 86400;
        char buf[96];
        std::snprintf(buf, sizeof buf, "%02lld%02lld%02lld", v / 3600, v / 60 % 60, v % 60);
        d.MutableText() = buf;
      }
      return;
    case Kind::I: case Kind::Int1: case Kind::Int2: ToInteger(s, d); return;
    case Kind::P: ToPacked(s, d); return;
    case Kind::F: ToFloat(s, d); return;
    case Kind::X: case Kind::XString: {
      std::string bytes;
      if (s.kind() == Kind::X || s.kind() == Kind::XString) {
        bytes = s.Text();
      } else if (s.kind() == Kind::C || s.kind() == Kind::String) {
        bytes = HexToBytes(s.Text());
      } else {
        long long v = s.kind() == Kind::F ? static_cast<long long>(std::round(s.real)) : SourceInteger(s, "to type X");
        unsigned long long u = static_cast<unsigned long long>(v);
        for (int i = 0; i < 4; ++i) bytes.insert(bytes.begin(), static_cast<char>((u >> (8 * i)) & 0xFF));
        if (t.kind == Kind::X && len != 4) {
          char fill = v < 0 ? '\xFF' : '\0';
          if (len > 4) bytes.insert(0, len - 4, fill);
          else bytes = bytes.substr(4 - len);
        }
        if (t.kind == Kind::X) {
          d.MutableText() = bytes;
          return;
        }
      }
      if (t.kind == Kind::X) {
        bytes.resize(len, '\0');
      }
      d.MutableText() = bytes;
      return;
    }
    default: break;
  }
  ThrowRuntime("OBJECTS_NOT_CONVERTIBLE", "cannot convert to a " + KindName(t));
}

void MoveTable(const Value& s, Value& d) {
  if (s.kind() != Kind::Table) {
    ThrowRuntime("OBJECTS_NOT_CONVERTIBLE", "a " + KindName(s.Ty()) + " cannot be moved to an internal table");
  }
  if (s.type->line && d.type->line && SameShape(*s.type->line, *d.type->line)) {
    // Lines of one layout move as they are.
    d.rows = s.rows;
    return;
  }
  TableRows rows;
  if (!s.rows.empty()) {
    Value from(s.type->line);
    for (size_t i = 0; i < s.rows.size(); ++i) {
      s.rows.Read(i, from);
      Value to(d.type->line);
      Move(from, to);
      rows.Append(to);
    }
  }
  d.rows = std::move(rows);
}

}  // namespace

std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 15]);
  }
  return out;
}

std::string UpperCase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

size_t TrimmedLength(std::string_view s) {
  // Fields are often long and mostly blank: the blank tail is skipped a
  // block at a time.
  constexpr std::uint64_t kBlanks = 0x2020202020202020ULL;
  const char* p = s.data();
  size_t n = s.size();
  while (n >= 32) {
    std::uint64_t w[4];
    std::memcpy(w, p + n - 32, 32);
    if (((w[0] ^ kBlanks) | (w[1] ^ kBlanks) | (w[2] ^ kBlanks) | (w[3] ^ kBlanks)) != 0) break;
    n -= 32;
  }
  while (n >= 8) {
    std::uint64_t word;
    std::memcpy(&word, p + n - 8, 8);
    if (word != kBlanks) break;
    n -= 8;
  }
  while (n > 0 && p[n - 1] == ' ') --n;
  return n;
}

char Latin1Upper(char c) {
  auto b = static_cast<unsigned char>(c);
  if (b >= 'a' && b <= 'z') return static_cast<char>(b - 32);
  if (b >= 0xE0 && b <= 0xFE && b != 0xF7) return static_cast<char>(b - 32);
  return c;
}

char Latin1Lower(char c) {
  auto b = static_cast<unsigned char>(c);
  if (b >= 'A' && b <= 'Z') return static_cast<char>(b + 32);
  if (b >= 0xC0 && b <= 0xDE && b != 0xD7) return static_cast<char>(b + 32);
  return c;
}

size_t LeadingRun(std::string_view s, char c) {
  const std::uint64_t broadcast = 0x0101010101010101ULL * static_cast<unsigned char>(c);
  const char* p = s.data();
  size_t n = s.size(), k = 0;
  while (k + 32 <= n) {
    std::uint64_t w[4];
    std::memcpy(w, p + k, 32);
    if (((w[0] ^ broadcast) | (w[1] ^ broadcast) | (w[2] ^ broadcast) | (w[3] ^ broadcast)) != 0) break;
    k += 32;
  }
  while (k + 8 <= n) {
    std::uint64_t word;
    std::memcpy(&word, p + k, 8);
    if (word != broadcast) break;
    k += 8;
  }
  while (k < n && p[k] == c) ++k;
  return k;
}

std::string RightTrimmed(const std::string& s) { return s.substr(0, TrimmedLength(s)); }

namespace {

bool HasTable(const Type& t) {
  if (t.kind == Kind::Table) return true;
  for (const Component& c : t.components) {
    if (HasTable(*c.type)) return true;
  }
  return false;
}

// A move between two fields of one elementary type, which keeps the value
// as it is. A P value with more digits than its type holds is left to the
// full rules, which report the overflow.
bool MoveSameElementary(const Value& src, Value& dst) {
  const Type& s = src.Ty();
  const Type& d = dst.Ty();
  if (s.kind != d.kind) return false;
  switch (d.kind) {
    case Kind::C:
      if (dst.Text().size() == static_cast<size_t>(d.length) && &src != &dst) {
        // Only the source's content is copied, and only the target's old
        // content blanked.
        dst.PutLeftJustified(std::string_view(src.Text()).substr(0, src.BlankFrom()));
      } else if (s.length == d.length) {
        dst.MutableText() = src.Text();
      } else {
        size_t len = static_cast<size_t>(d.length);
        dst.MutableText().assign(src.Text(), 0, std::min(len, src.Text().size()));
        dst.MutableText().resize(len, ' ');
      }
      return true;
    case Kind::N: case Kind::X:
      if (s.length != d.length) return false;
      dst.MutableText() = src.Text();
      return true;
    case Kind::D: case Kind::T: case Kind::String: case Kind::XString: dst.MutableText() = src.Text(); return true;
    case Kind::I: case Kind::Int1: case Kind::Int2: dst.integer = src.integer; return true;
    case Kind::F: dst.real = src.real; return true;
    case Kind::P:
      if (s.length != d.length || s.decimals != d.decimals || src.packed.Scale() != d.decimals) return false;
      if (!src.packed.IsZero() && static_cast<int>(src.packed.DigitsAtScale().size()) > 2 * d.length - 1) {
        return false;
      }
      dst.packed = src.packed;
      return true;
    default: return false;
  }
}

}  // namespace

bool DateToDays(const std::string& t, long long& days) {
  if (t.size() != 8 || !IsDigits(t)) return false;
  int y = std::atoi(t.substr(0, 4).c_str()), m = std::atoi(t.substr(4, 2).c_str()),
      d = std::atoi(t.substr(6, 2).c_str());
  if (y < 1 || m < 1 || m > 12 || d < 1) return false;
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool julian = y < 1582 || (y == 1582 && (m < 10 || (m == 10 && d < 5)));
  bool leap = julian ? (y % 4 == 0) : (y % 4 == 0 && (y % 100 != 0 || y % 400 == 0));
  int maxDay = kDays[m - 1] + (m == 2 && leap ? 1 : 0);
  if (d > maxDay) return false;
  if (y == 1582 && m == 10 && d >= 5 && d <= 14) return false;
  days = JulianDayNumber(y, m, d, julian) - kJdnOfYearOne;
  return true;
}

std::string DaysToDate(long long days) {
  if (days < 1 || days > 3652060) return "00000000";
  long long j = days + kJdnOfYearOne;
  long long a = j;
  if (j >= 2299161) {
    long long alpha = static_cast<long long>((static_cast<double>(j) - 1867216.25) / 36524.25);
    a = j + 1 + alpha - alpha / 4;
  }
  long long b = a + 1524;
  long long c = static_cast<long long>((static_cast<double>(b) - 122.1) / 365.25);
  long long dd = static_cast<long long>(365.25 * static_cast<double>(c));
  long long e = static_cast<long long>(static_cast<double>(b - dd) / 30.6001);
  long long day = b - dd - static_cast<long long>(30.6001 * static_cast<double>(e));
  long long month = e < 14 ? e - 1 : e - 13;
  long long year = month > 2 ? c - 4716 : c - 4715;
  char buf[96];
  std::snprintf(buf, sizeof buf, "%04lld%02lld%02lld", year, month, day);
  return buf;
}

void Move(const Value& src, Value& dst) {
  if (&src == &dst) return;
  Kind sk = src.kind(), dk = dst.kind();
  if (sk == dk && IsElementary(sk) && MoveSameElementary(src, dst)) return;
  if (dk == Kind::Table) return MoveTable(src, dst);
  if (sk == Kind::Table) {
    ThrowRuntime("OBJECTS_NOT_CONVERTIBLE", "an internal table cannot be moved to a " + KindName(dst.Ty()));
  }
  if (sk == Kind::Struct || dk == Kind::Struct) {
    if (sk == Kind::Struct && dk == Kind::Struct && SameShape(src.Ty(), dst.Ty())) {
      if (!HasTable(src.Ty())) {
        // Flat: src cannot be part of dst.
        for (size_t i = 0; i < dst.fields.size(); ++i) Move(src.fields[i], dst.fields[i]);
        return;
      }
      Value copy = src;  // src may be a line of a table in dst
      for (size_t i = 0; i < dst.fields.size(); ++i) Move(copy.fields[i], dst.fields[i]);
      return;
    }
    if (IsFlatCharLike(src.Ty()) && IsFlatCharLike(dst.Ty())) {
      SetCharView(dst, CharView(src));
      return;
    }
    ThrowRuntime("OBJECTS_NOT_CONVERTIBLE", "a " + KindName(src.Ty()) + " cannot be moved to a " + KindName(dst.Ty()));
  }
  MoveElementary(src, dst);
}

CalcKind OperandCalcKind(const Type& t) {
  switch (t.kind) {
    case Kind::F: return CalcKind::F;
    case Kind::P: case Kind::C: case Kind::N: case Kind::String: return CalcKind::P;
    default: return CalcKind::I;
  }
}

Number ToNumber(const Value& v, CalcKind kind) {
  Number n;
  n.kind = kind;
  if (!IsElementary(v.kind())) {
    ThrowRuntime("OBJECTS_NOT_NUMERIC", "a " + KindName(v.Ty()) + " cannot be used in a calculation");
  }
  switch (kind) {
    case CalcKind::F: {
      Value f(MakeElementary(Kind::F));
      ToFloat(v, f);
      n.f = f.real;
      break;
    }
    case CalcKind::P: {
      if (v.kind() == Kind::F) {
        if (!Decimal::FromDouble(v.real, 14, n.p)) Overflow("a floating point number");
      } else {
        bool isFloat = false;
        double f = 0;
        n.p = SourceDecimal(v, isFloat, f);
      }
      break;
    }
    case CalcKind::I: {
      Value i(MakeElementary(Kind::I));
      ToInteger(v, i);
      n.i = i.integer;
      break;
    }
  }
  return n;
}

Value NumberValue(const Number& n) {
  switch (n.kind) {
    case CalcKind::I: return IntegerValue(n.i);
    case CalcKind::P: return PackedValue(n.p);
    case CalcKind::F: {
      Value v(MakeElementary(Kind::F));
      v.real = n.f;
      return v;
    }
  }
  return IntegerValue(0);
}

Value TextLiteral(const std::string& text) {
  Value v(MakeElementary(Kind::C, text.empty() ? 1 : static_cast<int>(text.size())));
  if (!text.empty()) v.MutableText() = text;
  return v;
}

Value StringValue(const std::string& text) {
  Value v(MakeElementary(Kind::String));
  v.MutableText() = text;
  return v;
}

Value IntegerValue(long long i) {
  if (i < -2147483648LL || i > 2147483647LL) return PackedValue(Decimal::FromInteger(i));
  Value v(MakeElementary(Kind::I));
  v.integer = i;
  return v;
}

Value PackedValue(const Decimal& d) {
  int scale = d.Scale() > 14 ? 14 : d.Scale();
  Value v(MakeElementary(Kind::P, kMaxPackedLength, scale));
  v.packed = d.Rounded(scale);
  return v;
}

}  // namespace abap
