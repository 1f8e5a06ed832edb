// Decimal arithmetic on digit strings: small, exact and portable (the 32-bit
// Windows build has no 128-bit integers).
#include "abap/decimal.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace abap {
namespace {

// Magnitudes in these helpers are digit strings with no sign and no leading zeros, and zero is the
// empty string. That is why length alone can decide here: "9" is below "10" because it is shorter.
// A stray "09" would wrongly rank above "10"'s equal-length rivals such as "08" and above "9".
int CompareMagnitude(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  int c = a.compare(b);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Adds from the last digit, collecting the result backwards. The loop also runs for a leftover
// carry: "95" + "7" yields 2, 0, then 1, reversed to "102". Two zeros give the empty string.
std::string AddMagnitude(const std::string& a, const std::string& b) {
  std::string r;
  int carry = 0;
  size_t i = a.size(), j = b.size();
  while (i > 0 || j > 0 || carry) {
    int s = carry;
    if (i > 0) s += a[--i] - '0';
    if (j > 0) s += b[--j] - '0';
    r.push_back(static_cast<char>('0' + s % 10));
    carry = s / 10;
  }
  std::reverse(r.begin(), r.end());
  return r;
}

// a - b with a >= b.
std::string SubMagnitude(const std::string& a, const std::string& b) {
  std::string r;
  int borrow = 0;
  size_t i = a.size(), j = b.size();
  // Walks only the digits of a, so a borrow left at the end would be lost; callers must pass the
  // larger magnitude first. "100" - "1" produces "099", and the strip below restores the form
  // without leading zeros.
  while (i > 0) {
    int d = a[--i] - '0' - borrow;
    if (j > 0) d -= b[--j] - '0';
    borrow = d < 0 ? 1 : 0;
    if (d < 0) d += 10;
    r.push_back(static_cast<char>('0' + d));
  }
  std::reverse(r.begin(), r.end());
  size_t nz = r.find_first_not_of('0');
  return nz == std::string::npos ? std::string() : r.substr(nz);
}

std::string MulMagnitude(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty()) return {};
  // Each cell gathers raw products for one decimal place, and carries are settled afterwards in a
  // single pass from the right. "12" * "34" gathers 0, 3, 10, 8, which becomes 0, 4, 0, 8 and then
  // "408".
  std::vector<int> acc(a.size() + b.size(), 0);
  for (size_t i = a.size(); i-- > 0;) {
    for (size_t j = b.size(); j-- > 0;) {
      acc[i + j + 1] += (a[i] - '0') * (b[j] - '0');
    }
  }
  for (size_t k = acc.size(); k-- > 1;) {
    acc[k - 1] += acc[k] / 10;
    acc[k] %= 10;
  }
  std::string r;
  for (int d : acc) r.push_back(static_cast<char>('0' + d));
  size_t nz = r.find_first_not_of('0');
  return nz == std::string::npos ? std::string() : r.substr(nz);
}

// Truncating division of magnitudes: quotient and remainder.
void DivMagnitude(const std::string& a, const std::string& b, std::string& q, std::string& rem) {
  q.clear();
  rem.clear();
  for (char c : a) {
    rem.push_back(c);
    size_t nz = rem.find_first_not_of('0');
    rem = nz == std::string::npos ? std::string() : rem.substr(nz);
    int d = 0;
    // Repeated subtraction finds one quotient digit. It runs at most nine times, because rem was
    // below b before the next digit was brought down. b must not be zero: subtracting the empty
    // string would never shrink rem, so both callers test IsZero first.
    while (CompareMagnitude(rem, b) >= 0) {
      rem = SubMagnitude(rem, b);
      ++d;
    }
    q.push_back(static_cast<char>('0' + d));
  }
  size_t nz = q.find_first_not_of('0');
  q = nz == std::string::npos ? std::string() : q.substr(nz);
}

}  // namespace

Decimal Decimal::FromDigits(std::string_view digits, int scale, bool negative) {
  Decimal d;
  d.digits_.assign(digits.data(), digits.size());
  d.scale_ = scale;
  d.negative_ = negative;
  d.Normalize();
  return d;
}

// Drops leading zeros but keeps trailing ones, which belong to the scale. Clearing the sign of
// zero matters to Compare, which looks at signs first and would otherwise rank -0 below 0.
void Decimal::Normalize() {
  size_t nz = digits_.find_first_not_of('0');
  digits_ = nz == std::string::npos ? std::string() : digits_.substr(nz);
  if (digits_.empty()) negative_ = false;
}

Decimal Decimal::WithScale(int scale) const {
  Decimal r = *this;
  if (scale > scale_) {
    // Zero must stay the empty string, since IsZero tests for exactly that; only its scale grows.
    if (!r.digits_.empty()) r.digits_.append(static_cast<size_t>(scale - scale_), '0');
    r.scale_ = scale;
  }
  return r;
}

Decimal Decimal::FromInteger(long long value) {
  Decimal d;
  // Negating in unsigned arithmetic also works for the smallest long long, whose magnitude does
  // not fit in the signed type.
  unsigned long long mag = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                     : static_cast<unsigned long long>(value);
  d.digits_ = mag == 0 ? std::string() : std::to_string(mag);
  d.negative_ = value < 0;
  return d;
}

bool Decimal::Parse(std::string_view text, Decimal& out) {
  size_t i = 0, n = text.size();
  while (i < n && text[i] == ' ') ++i;
  while (n > i && text[n - 1] == ' ') --n;
  // The result is built in a local, so out keeps its old value when the text is rejected.
  Decimal d;
  if (i == n) {
    out = d;
    return true;
  }
  bool neg = false, sign = false;
  if (text[i] == '-' || text[i] == '+') {
    neg = text[i] == '-';
    sign = true;
    ++i;
    while (i < n && text[i] == ' ') ++i;
  }
  if (i < n && (text[n - 1] == '-' || text[n - 1] == '+')) {
    // A sign may stand on one side only: "5-" gives -5, while "-5-" is rejected.
    if (sign) return false;
    neg = text[n - 1] == '-';
    --n;
    while (n > i && text[n - 1] == ' ') --n;
  }
  std::string digits;
  int scale = 0;
  bool point = false, any = false;
  for (size_t k = i; k < n; ++k) {
    char c = text[k];
    if (c >= '0' && c <= '9') {
      digits.push_back(c);
      any = true;
      if (point) ++scale;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  // Rejects text such as "-" or "." that has no digit, whereas ".5" and "5." both pass.
  if (!any) return false;
  d.digits_ = digits;
  d.scale_ = scale;
  d.negative_ = neg;
  d.Normalize();
  out = d;
  return true;
}

bool Decimal::FromDouble(double value, int scale, Decimal& out) {
  if (!std::isfinite(value)) return false;
  // The bound keeps the integer part to about 40 digits, so with at most 40 decimal places the
  // text fits in buf.
  if (std::fabs(value) >= 1e40) return false;
  char buf[160];
  // Print more places than asked and round here: printf rounds ties to
  // even, ABAP rounds them away from zero.
  std::snprintf(buf, sizeof buf, "%.*f", std::clamp(scale + 4, 4, 40), value);
  Decimal d;
  if (!Parse(buf, d)) return false;
  out = d.Rounded(scale);
  return true;
}

Decimal Decimal::Rounded(int scale) const {
  if (scale >= scale_) return WithScale(scale);
  Decimal r;
  size_t drop = static_cast<size_t>(scale_ - scale);
  r.negative_ = negative_;
  r.scale_ = scale;
  // With fewer digits than places to drop, the value is below a tenth of the last kept unit and
  // becomes zero, as 0.04 does at scale 0.
  if (digits_.size() < drop) {
    r.digits_.clear();
  } else {
    r.digits_ = digits_.substr(0, digits_.size() - drop);
    // The first dropped digit alone decides, and working on the magnitude rounds away from zero:
    // -2.345 at scale 2 becomes -2.35. When all digits are dropped, 0.5 at scale 0 still yields 1,
    // because adding "1" to the empty string works.
    if (digits_[digits_.size() - drop] >= '5') r.digits_ = AddMagnitude(r.digits_, "1");
  }
  r.Normalize();
  return r;
}

int Decimal::IntegerDigitCount() const {
  int n = static_cast<int>(digits_.size()) - scale_;
  return n > 0 ? n : 0;
}

std::string Decimal::ToString() const {
  std::string d = digits_.empty() ? std::string("0") : digits_;
  size_t scale = static_cast<size_t>(scale_);
  // Pads so that one digit is left before the point: "5" at scale 2 becomes "005" and prints as
  // 0.05.
  if (d.size() <= scale) d = std::string(scale - d.size() + 1, '0') + d;
  std::string out = negative_ ? "-" : "";
  out.append(d, 0, d.size() - scale);
  if (scale > 0) {
    out.push_back('.');
    out.append(d, d.size() - scale, scale);
  }
  return out;
}

bool Decimal::ToInt64(long long& out) const {
  Decimal r = Rounded(0);
  if (r.digits_.size() > 19) return false;
  unsigned long long mag = r.digits_.empty() ? 0 : std::strtoull(r.digits_.c_str(), nullptr, 10);
  // At equal length, text order is numeric order. This limit is the negative one; the next check
  // excludes 9223372036854775808 for positive values.
  if (r.digits_.size() == 19 && r.digits_ > "9223372036854775808") return false;
  if (!r.negative_ && mag > 9223372036854775807ULL) return false;
  if (r.negative_ && mag > 9223372036854775808ULL) return false;
  out = r.negative_ ? static_cast<long long>(0ULL - mag) : static_cast<long long>(mag);
  return true;
}

double Decimal::ToDouble() const { return std::strtod(ToString().c_str(), nullptr); }

Decimal Decimal::Negated() const {
  Decimal r = *this;
  if (!r.digits_.empty()) r.negative_ = !r.negative_;
  return r;
}

Decimal Decimal::Abs() const {
  Decimal r = *this;
  r.negative_ = false;
  return r;
}

// Both operands are brought to the larger scale, which the result keeps. With unlike signs the
// smaller magnitude is taken from the larger, whose sign wins: 1.5 + -2.25 works on "150" and
// "225" and gives -0.75.
Decimal operator+(const Decimal& x, const Decimal& y) {
  int s = std::max(x.scale_, y.scale_);
  Decimal a = x.WithScale(s), b = y.WithScale(s), r;
  r.scale_ = s;
  if (a.negative_ == b.negative_) {
    r.digits_ = AddMagnitude(a.digits_, b.digits_);
    r.negative_ = a.negative_;
  } else if (CompareMagnitude(a.digits_, b.digits_) >= 0) {
    r.digits_ = SubMagnitude(a.digits_, b.digits_);
    r.negative_ = a.negative_;
  } else {
    r.digits_ = SubMagnitude(b.digits_, a.digits_);
    r.negative_ = b.negative_;
  }
  r.Normalize();
  return r;
}

Decimal operator-(const Decimal& a, const Decimal& b) { return a + b.Negated(); }

Decimal operator*(const Decimal& a, const Decimal& b) {
  Decimal r;
  r.digits_ = MulMagnitude(a.digits_, b.digits_);
  // Scales add up and nothing is rounded: 1.5 * 0.25 is 375 at scale 3, or 0.375.
  r.scale_ = a.scale_ + b.scale_;
  r.negative_ = a.negative_ != b.negative_;
  r.Normalize();
  return r;
}

bool Decimal::Divide(const Decimal& a, const Decimal& b, int scale, Decimal& out) {
  if (b.IsZero()) return false;
  // (a.d / 10^sa) / (b.d / 10^sb) = a.d * 10^(sb + scale + 1 - sa) / b.d / 10^(scale + 1)
  int shift = b.scale_ + scale + 1 - a.scale_;
  std::string num = a.digits_;
  std::string den = b.digits_;
  if (shift >= 0) {
    if (!num.empty()) num.append(static_cast<size_t>(shift), '0');
  } else {
    den.append(static_cast<size_t>(-shift), '0');
  }
  std::string q, rem;
  DivMagnitude(num, den, q, rem);
  Decimal r;
  r.digits_ = q;
  r.scale_ = scale + 1;
  r.negative_ = a.negative_ != b.negative_;
  r.Normalize();
  out = r.Rounded(scale);
  return true;
}

bool Decimal::DivMod(const Decimal& a, const Decimal& b, Decimal& quotient, Decimal& remainder) {
  if (b.IsZero()) return false;
  int s = std::max(a.scale_, b.scale_);
  // At a common scale the powers of ten cancel, so dividing the digit strings gives the integer
  // quotient directly, while the remainder keeps scale s.
  Decimal x = a.WithScale(s), y = b.WithScale(s);
  std::string q, rem;
  DivMagnitude(x.digits_, y.digits_, q, rem);
  Decimal qd;
  qd.digits_ = q;
  qd.negative_ = x.negative_ != y.negative_;
  qd.Normalize();
  Decimal rd;
  rd.digits_ = rem;
  rd.scale_ = s;
  rd.negative_ = x.negative_;
  rd.Normalize();
  // ABAP: the remainder is never negative; adjust the quotient accordingly.
  if (rd.negative_) {
    rd = rd + y.Abs();
    // Moves the quotient one step to match the raised remainder: -7 by 3 goes from -2 and -1 to -3
    // and 2. The operands' signs are tested because qd may be zero and then carries none, as for
    // -1 by 3, which gives -1 and 2.
    qd = x.negative_ != y.negative_ ? qd - Decimal::FromInteger(1) : qd + Decimal::FromInteger(1);
  }
  quotient = qd;
  remainder = rd;
  return true;
}

int Compare(const Decimal& x, const Decimal& y) {
  if (x.negative_ != y.negative_) return x.negative_ ? -1 : 1;
  int s = std::max(x.scale_, y.scale_);
  Decimal a = x.WithScale(s), b = y.WithScale(s);
  int c = CompareMagnitude(a.digits_, b.digits_);
  // Both signs are equal here, and for negative values the larger magnitude is the smaller number.
  return a.negative_ ? -c : c;
}

}  // namespace abap
