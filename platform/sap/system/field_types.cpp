// Data types of the dictionary, their storage and ABAP's conversions into
// them.
#include "field_types.h"

#include "code_page.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace r3sim {

namespace {

using abap::DictField;
using abap::SqlValue;
using abap::SystemFailure;

std::string Trim(std::string_view text) {
  size_t b = text.find_first_not_of(' ');
  if (b == std::string_view::npos) return "";
  size_t e = text.find_last_not_of(' ');
  return std::string(text.substr(b, e - b + 1));
}

// A decimal number split into its parts; digits without leading zeros in
// the integer part.
struct Decimal {
  bool negative = false;
  std::string integer;   // no leading zeros; empty for zero
  std::string fraction;  // as written
};

bool ParseDecimal(std::string_view raw, Decimal& out) {
  std::string text = Trim(raw);
  if (text.empty()) return true;  // blank converts to zero
  size_t pos = 0;
  if (text[0] == '-' || text[0] == '+') {
    out.negative = text[0] == '-';
    pos = 1;
  } else if (text.back() == '-' || text.back() == '+') {
    out.negative = text.back() == '-';
    text.pop_back();
    text = Trim(text);
  }
  bool point = false, digits = false;
  for (; pos < text.size(); ++pos) {
    char c = text[pos];
    if (c >= '0' && c <= '9') {
      digits = true;
      if (point) {
        out.fraction += c;
      } else if (!(out.integer.empty() && c == '0')) {
        out.integer += c;
      }
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  return digits;
}

long long ToInteger(const SqlValue& value) {
  switch (value.kind) {
    case SqlValue::Kind::Null: return 0;
    case SqlValue::Kind::Integer: return value.integer;
    case SqlValue::Kind::Real: return std::llround(value.real);
    case SqlValue::Kind::Raw: {
      long long n = 0;
      for (unsigned char c : HexToBytes(value.text)) n = (n << 8) | c;
      return n;
    }
    case SqlValue::Kind::Text:
    case SqlValue::Kind::Decimal: {
      std::string canonical = CanonicalDecimal(value.text, 0);
      errno = 0;
      long long n = std::strtoll(canonical.c_str(), nullptr, 10);
      if (errno == ERANGE) throw SystemFailure{"BCD_OVERFLOW: " + value.text + " does not fit an integer"};
      return n;
    }
  }
  return 0;
}

std::string ToText(const SqlValue& value) {
  switch (value.kind) {
    case SqlValue::Kind::Null: return "";
    case SqlValue::Kind::Integer: return std::to_string(value.integer);
    case SqlValue::Kind::Real: {
      char buffer[64];
      std::snprintf(buffer, sizeof buffer, "%.17G", value.real);
      return buffer;
    }
    default: return value.text;
  }
}

void CheckRange(long long n, long long low, long long high, const DictField& field) {
  if (n < low || n > high) {
    throw SystemFailure{"CONVT_OVERFLOW: " + std::to_string(n) + " does not fit field " + field.name};
  }
}

}  // namespace

DictField MakeField(std::string name, std::string datatype, int leng, int decimals, std::string rollname,
                    bool key) {
  DictField f;
  f.name = std::move(name);
  f.datatype = std::move(datatype);
  f.leng = leng;
  f.decimals = decimals;
  f.rollname = std::move(rollname);
  f.keyflag = key;
  const std::string& t = f.datatype;
  if (t == "CHAR" || t == "CLNT" || t == "LANG" || t == "CUKY" || t == "UNIT" || t == "LCHR") {
    f.inttype = 'C';
    f.intlen = leng;
  } else if (t == "NUMC" || t == "ACCP") {
    f.inttype = 'N';
    f.intlen = leng;
  } else if (t == "DATS") {
    f.inttype = 'D';
    f.intlen = 8;
  } else if (t == "TIMS") {
    f.inttype = 'T';
    f.intlen = 6;
  } else if (t == "INT4") {
    f.inttype = 'I';
    f.intlen = 4;
  } else if (t == "INT2" || t == "PREC") {
    f.inttype = 's';
    f.intlen = 2;
  } else if (t == "INT1") {
    f.inttype = 'b';
    f.intlen = 1;
  } else if (t == "DEC" || t == "CURR" || t == "QUAN") {
    f.inttype = 'P';
    f.intlen = leng / 2 + 1;
  } else if (t == "FLTP") {
    f.inttype = 'F';
    f.intlen = 8;
  } else if (t == "RAW" || t == "LRAW") {
    f.inttype = 'X';
    f.intlen = leng;
  } else if (t == "STRG") {
    f.inttype = 'g';
    f.intlen = 8;
  } else {
    throw std::invalid_argument("unknown dictionary data type " + t);
  }
  return f;
}

int FieldAlignment(char inttype) {
  switch (inttype) {
    case 'I': return 4;
    case 'F': return 8;
    case 's': return 2;
    case 'g': return 8;
    default: return 1;
  }
}

std::string SqlColumnDeclaration(const DictField& field) {
  switch (field.inttype) {
    case 'I': case 'b': case 's': return "INTEGER NOT NULL DEFAULT 0";
    case 'F': return "REAL NOT NULL DEFAULT 0";
    case 'X': return "BLOB NOT NULL DEFAULT X''";
    default: break;
  }
  SqlValue initial = InitialValue(field);
  std::string literal = "'";
  literal += initial.text;  // digits, blanks or a decimal point only
  literal += "'";
  return "TEXT NOT NULL DEFAULT " + literal;
}

SqlValue InitialValue(const DictField& field) {
  switch (field.inttype) {
    case 'N': return SqlValue::OfText(std::string(static_cast<size_t>(field.leng > 0 ? field.leng : field.intlen), '0'));
    case 'D': return SqlValue::OfText("00000000");
    case 'T': return SqlValue::OfText("000000");
    case 'I': case 'b': case 's': return SqlValue::OfInteger(0);
    case 'F': return SqlValue::OfReal(0.0);
    case 'P': return SqlValue::OfDecimal(CanonicalDecimal("0", field.decimals));
    case 'X':
      return SqlValue::OfRaw(field.datatype == "LRAW" ? "" : std::string(static_cast<size_t>(field.intlen) * 2, '0'));
    default: return SqlValue::OfText("");
  }
}

SqlValue ConvertForField(const DictField& field, const SqlValue& value) {
  if (value.kind == SqlValue::Kind::Null) return InitialValue(field);
  switch (field.inttype) {
    case 'I': {
      long long n = ToInteger(value);
      CheckRange(n, -2147483648LL, 2147483647LL, field);
      return SqlValue::OfInteger(n);
    }
    case 's': {
      long long n = ToInteger(value);
      CheckRange(n, -32768, 32767, field);
      return SqlValue::OfInteger(n);
    }
    case 'b': {
      long long n = ToInteger(value);
      CheckRange(n, 0, 255, field);
      return SqlValue::OfInteger(n);
    }
    case 'F': {
      if (value.kind == SqlValue::Kind::Real) return value;
      if (value.kind == SqlValue::Kind::Integer) return SqlValue::OfReal(static_cast<double>(value.integer));
      std::string text = Trim(value.text);
      if (text.empty()) return SqlValue::OfReal(0.0);
      char* end = nullptr;
      double d = std::strtod(text.c_str(), &end);
      if (end == text.c_str() || *end != '\0') throw SystemFailure{"CONVT_NO_NUMBER: '" + value.text + "'"};
      return SqlValue::OfReal(d);
    }
    case 'P': {
      std::string canonical = CanonicalDecimal(ToText(value), field.decimals);
      size_t start = canonical[0] == '-' ? 1 : 0;
      std::string integerPart = canonical.substr(start, canonical.find('.') - start);
      if (field.leng > 0 && integerPart != "0" &&
          integerPart.size() > static_cast<size_t>(field.leng - field.decimals)) {
        throw SystemFailure{"BCD_OVERFLOW: " + canonical + " does not fit field " + field.name};
      }
      return SqlValue::OfDecimal(canonical);
    }
    case 'N': {
      std::string digits;
      for (char c : ToText(value)) {
        if (c >= '0' && c <= '9') digits += c;
      }
      size_t len = static_cast<size_t>(field.leng > 0 ? field.leng : field.intlen);
      if (digits.size() > len) digits = digits.substr(digits.size() - len);
      return SqlValue::OfText(std::string(len - digits.size(), '0') + digits);
    }
    case 'D': case 'T': {
      std::string text = ToText(value);
      size_t len = field.inttype == 'D' ? 8 : 6;
      if (Trim(text).empty()) return InitialValue(field);
      text = text.substr(0, len);
      text.resize(len, ' ');
      return SqlValue::OfText(text);
    }
    case 'X': {
      std::string hex = value.kind == SqlValue::Kind::Integer ? "" : value.text;
      std::string bytes = HexToBytes(hex);
      if (field.datatype != "LRAW" && field.intlen > 0) bytes.resize(static_cast<size_t>(field.intlen), '\0');
      return SqlValue::OfRaw(BytesToHex(bytes));
    }
    default: {  // C and strings
      std::string text = ToText(value);
      // The file holds UTF-8: the length counts characters, not bytes.
      if (field.inttype == 'C' && field.leng > 0) text = Utf8Prefix(text, static_cast<size_t>(field.leng));
      return SqlValue::OfText(field.inttype == 'C' ? TrimRight(text) : text);
    }
  }
}

namespace {

// Already in the form CanonicalDecimal gives: an optional "-" (not before a
// zero), the integer digits without leading zeros, and exactly `decimals`
// fraction digits after a point.
bool IsCanonicalDecimal(std::string_view text, int decimals) {
  size_t keep = static_cast<size_t>(decimals < 0 ? 0 : decimals);
  size_t i = 0, n = text.size();
  bool negative = i < n && text[i] == '-';
  if (negative) ++i;
  size_t start = i;
  while (i < n && text[i] >= '0' && text[i] <= '9') ++i;
  size_t intDigits = i - start;
  if (intDigits == 0 || (intDigits > 1 && text[start] == '0')) return false;
  bool nonZero = intDigits > 1 || text[start] != '0';
  if (keep == 0) return i == n && (!negative || nonZero);
  if (i >= n || text[i] != '.' || n - i - 1 != keep) return false;
  for (++i; i < n; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    if (text[i] != '0') nonZero = true;
  }
  return !negative || nonZero;
}

}  // namespace

std::string CanonicalDecimal(std::string_view text, int decimals) {
  // Stored numbers are mostly in this form already.
  if (IsCanonicalDecimal(text, decimals)) return std::string(text);
  Decimal d;
  if (!ParseDecimal(text, d)) throw SystemFailure{"CONVT_NO_NUMBER: '" + std::string(text) + "' is not a number"};
  std::string integer = d.integer.empty() ? "0" : d.integer;
  std::string fraction = d.fraction;
  size_t keep = static_cast<size_t>(decimals < 0 ? 0 : decimals);
  bool roundUp = fraction.size() > keep && fraction[keep] >= '5';
  fraction.resize(keep, '0');
  std::string digits = integer + fraction;
  if (roundUp) {
    int i = static_cast<int>(digits.size()) - 1;
    while (i >= 0 && digits[static_cast<size_t>(i)] == '9') digits[static_cast<size_t>(i--)] = '0';
    if (i < 0) digits.insert(digits.begin(), '1');
    else ++digits[static_cast<size_t>(i)];
  }
  std::string intPart = digits.substr(0, digits.size() - keep);
  std::string fracPart = digits.substr(digits.size() - keep);
  size_t nz = intPart.find_first_not_of('0');
  intPart = nz == std::string::npos ? "0" : intPart.substr(nz);
  bool zero = intPart == "0" && fracPart.find_first_not_of('0') == std::string::npos;
  std::string out = (d.negative && !zero) ? "-" : "";
  out += intPart;
  if (keep > 0) out += "." + fracPart;
  return out;
}

int CompareDecimalText(std::string_view a, std::string_view b) {
  Decimal x, y;
  if (!ParseDecimal(a, x)) x = Decimal{};
  if (!ParseDecimal(b, y)) y = Decimal{};
  auto isZero = [](const Decimal& d) {
    return d.integer.empty() && d.fraction.find_first_not_of('0') == std::string::npos;
  };
  if (isZero(x)) x.negative = false;
  if (isZero(y)) y.negative = false;
  if (x.negative != y.negative) return x.negative ? -1 : 1;
  int magnitude = 0;
  if (x.integer.size() != y.integer.size()) {
    magnitude = x.integer.size() < y.integer.size() ? -1 : 1;
  } else if (int c = x.integer.compare(y.integer); c != 0) {
    magnitude = c < 0 ? -1 : 1;
  } else {
    size_t n = std::max(x.fraction.size(), y.fraction.size());
    std::string fx = x.fraction, fy = y.fraction;
    fx.resize(n, '0');
    fy.resize(n, '0');
    int c2 = fx.compare(fy);
    magnitude = c2 < 0 ? -1 : (c2 > 0 ? 1 : 0);
  }
  return x.negative ? -magnitude : magnitude;
}

std::string HexToBytes(std::string_view hex) {
  auto nibble = [&](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    throw SystemFailure{"CONVT_NO_NUMBER: '" + std::string(hex) + "' is not hexadecimal"};
  };
  std::string text = TrimRight(hex);
  std::string out;
  for (size_t i = 0; i < text.size(); i += 2) {
    int high = nibble(text[i]);
    int low = i + 1 < text.size() ? nibble(text[i + 1]) : 0;
    out += static_cast<char>(high * 16 + low);
  }
  return out;
}

std::string BytesToHex(std::string_view bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

std::string TrimRight(std::string_view text) {
  size_t e = text.find_last_not_of(' ');
  return e == std::string_view::npos ? std::string() : std::string(text.substr(0, e + 1));
}

std::string UpperCase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace r3sim
