// Exact decimal numbers for ABAP's packed type P and its calculation type:
// a sign, a digit string and a scale, with commercial rounding.
#pragma once

#include <string>
#include <string_view>

namespace abap {

class Decimal {
 public:
  Decimal() = default;

  static Decimal FromInteger(long long value);
  // The value digits * 10^-scale, negative when negative is set; digits
  // holds only '0' to '9' (leading zeros allowed).
  static Decimal FromDigits(std::string_view digits, int scale, bool negative);
  // Parses blanks, an optional sign in front or behind, digits with at most
  // one decimal point. Returns false for anything else; all blanks give 0.
  static bool Parse(std::string_view text, Decimal& out);
  // The double rounded to scale decimals; false when not finite.
  static bool FromDouble(double value, int scale, Decimal& out);

  bool IsZero() const { return digits_.empty(); }
  bool Negative() const { return negative_; }
  int Scale() const { return scale_; }

  // The value rounded half away from zero to scale decimals (scale may grow).
  Decimal Rounded(int scale) const;
  // Digits before the decimal point (0 for values below 1).
  int IntegerDigitCount() const;
  // The digits of the magnitude at the current scale, "0" for zero.
  std::string DigitsAtScale() const { return digits_.empty() ? "0" : digits_; }
  // "-123.45", "0.5", "12" (scale digits always written after the point).
  std::string ToString() const;
  // Rounds to an integer; false when it does not fit in 64 bits.
  bool ToInt64(long long& out) const;
  double ToDouble() const;
  Decimal Negated() const;
  Decimal Abs() const;

  friend Decimal operator+(const Decimal& a, const Decimal& b);
  friend Decimal operator-(const Decimal& a, const Decimal& b);
  friend Decimal operator*(const Decimal& a, const Decimal& b);
  // a / b with scale decimals, rounded; false when b is zero.
  static bool Divide(const Decimal& a, const Decimal& b, int scale, Decimal& out);
  // Integer division and remainder as ABAP's DIV and MOD define them
  // (the remainder is never negative); false when b is zero.
  static bool DivMod(const Decimal& a, const Decimal& b, Decimal& quotient, Decimal& remainder);
  friend int Compare(const Decimal& a, const Decimal& b);

 private:
  void Normalize();
  Decimal WithScale(int scale) const;  // only grows the scale

  bool negative_ = false;
  std::string digits_;  // magnitude times 10^scale_, no leading zeros, empty for 0
  int scale_ = 0;
};

}  // namespace abap
