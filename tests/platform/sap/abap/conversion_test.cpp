// ABAP's conversion rules between the elementary types, case by case.
#include <gtest/gtest.h>

#include "abap/conversion.h"
#include "abap/errors.h"

namespace r3test {
namespace {

using abap::Kind;
using abap::MakeElementary;
using abap::Value;

Value Make(Kind k, int len, int dec, const std::string& text) {
  Value v(MakeElementary(k, len, dec));
  abap::Move(abap::StringValue(text), v);
  return v;
}

// The target's content as text: characters for C N D T, hex for X, the
// plain number for I P F.
std::string Show(const Value& v) {
  switch (v.kind()) {
    case Kind::I: case Kind::Int1: case Kind::Int2: return std::to_string(v.integer);
    case Kind::P: return v.packed.ToString();
    case Kind::F: {
      char buf[64];
      std::snprintf(buf, sizeof buf, "%.17g", v.real);
      return buf;
    }
    case Kind::X: {
      Value c(MakeElementary(Kind::C, 2 * v.type->length));
      abap::Move(v, c);
      return c.Text();
    }
    default: return v.Text();
  }
}

struct Case {
  const char* name;
  Kind srcKind;
  int srcLen, srcDec;
  const char* src;  // the source's value, itself moved in from a string
  Kind dstKind;
  int dstLen, dstDec;
  const char* expected;  // nullptr: a runtime error with this code
  const char* error = nullptr;
};

TEST(Conversion, FollowsAbapRules) {
  const Case cases[] = {
      // I to character-like: right-justified, sign last
      {"I to C", Kind::I, 0, 0, "42", Kind::C, 6, 0, "   42 "},
      {"negative I to C", Kind::I, 0, 0, "-42", Kind::C, 6, 0, "   42-"},
      {"I to short C drops the sign place", Kind::I, 0, 0, "1234", Kind::C, 4, 0, "1234"},
      {"I to too short C cuts with *", Kind::I, 0, 0, "12345", Kind::C, 4, 0, "*345"},
      {"negative I to too short C", Kind::I, 0, 0, "-1234", Kind::C, 4, 0, "*34-"},
      {"I to N keeps the absolute value", Kind::I, 0, 0, "-42", Kind::N, 5, 0, "00042"},
      {"I to short N cuts on the left", Kind::I, 0, 0, "123456", Kind::N, 3, 0, "456"},
      {"I to D counts days from 01.01.0001", Kind::I, 0, 0, "1", Kind::D, 0, 0, "00010102"},
      {"I 0 to D is the initial date", Kind::I, 0, 0, "0", Kind::D, 0, 0, "00000000"},
      {"I to T", Kind::I, 0, 0, "3661", Kind::T, 0, 0, "010101"},
      {"I to X", Kind::I, 0, 0, "255", Kind::X, 2, 0, "00FF"},
      {"I to P", Kind::I, 0, 0, "-7", Kind::P, 4, 2, "-7.00"},
      {"I to F", Kind::I, 0, 0, "3", Kind::F, 0, 0, "3"},
      // P
      {"P to C with decimals", Kind::P, 8, 2, "-1234.5", Kind::C, 10, 0, "  1234.50-"},
      {"P to I rounds half away from zero", Kind::P, 8, 2, "-2.5", Kind::I, 0, 0, "-3"},
      {"P to I rounds", Kind::P, 8, 2, "2.49", Kind::I, 0, 0, "2"},
      {"P to N rounds and drops the sign", Kind::P, 8, 2, "-12.5", Kind::N, 4, 0, "0013"},
      {"P to P rounds to the target decimals", Kind::P, 8, 4, "1.2345", Kind::P, 8, 2, "1.23"},
      {"P to P rounds up", Kind::P, 8, 3, "1.235", Kind::P, 8, 2, "1.24"},
      {"P overflow", Kind::P, 8, 0, "1000", Kind::P, 2, 0, nullptr, "CONVT_OVERFLOW"},
      {"P to P of the same type", Kind::P, 8, 2, "-1234.5", Kind::P, 8, 2, "-1234.50"},
      {"zero P to P of the same type", Kind::P, 3, 1, "0", Kind::P, 3, 1, "0.0"},
      // C and N to numbers
      {"C to I", Kind::C, 10, 0, " 17 ", Kind::I, 0, 0, "17"},
      {"C with trailing minus to I", Kind::C, 10, 0, "17-", Kind::I, 0, 0, "-17"},
      {"blank C to I is 0", Kind::C, 10, 0, "", Kind::I, 0, 0, "0"},
      {"C with decimals to I rounds", Kind::C, 10, 0, "2.5", Kind::I, 0, 0, "3"},
      {"non-numeric C to I", Kind::C, 10, 0, "12a", Kind::I, 0, 0, nullptr, "CONVT_NO_NUMBER"},
      {"C beyond the I range", Kind::C, 12, 0, "2147483648", Kind::I, 0, 0, nullptr, "CONVT_OVERFLOW"},
      {"C to P", Kind::C, 10, 0, "-3.14159", Kind::P, 8, 2, "-3.14"},
      {"C to F", Kind::C, 12, 0, "1.5E+02", Kind::F, 0, 0, "150"},
      {"C to N keeps digits only", Kind::C, 10, 0, "a1b2c3", Kind::N, 5, 0, "00123"},
      {"N to I", Kind::N, 6, 0, "000123", Kind::I, 0, 0, "123"},
      {"N to C", Kind::N, 4, 0, "0042", Kind::C, 6, 0, "0042  "},
      {"N to shorter N cuts on the left", Kind::N, 6, 0, "123456", Kind::N, 4, 0, "3456"},
      // C to C, D, T
      {"C to shorter C cuts on the right", Kind::C, 6, 0, "ABCDEF", Kind::C, 3, 0, "ABC"},
      {"C to D", Kind::C, 10, 0, "20240229", Kind::D, 0, 0, "20240229"},
      {"C to X", Kind::C, 6, 0, "AB1g", Kind::X, 3, 0, "AB1000"},
      // D and T to numbers
      {"D to I", Kind::D, 0, 0, "00010102", Kind::I, 0, 0, "1"},
      {"D across the calendar change", Kind::D, 0, 0, "15821015", Kind::I, 0, 0, "577737"},
      {"invalid D to I is 0", Kind::D, 0, 0, "20240230", Kind::I, 0, 0, "0"},
      {"T to I", Kind::T, 0, 0, "010101", Kind::I, 0, 0, "3661"},
      {"D to T is refused", Kind::D, 0, 0, "20240101", Kind::T, 0, 0, nullptr, "CONVT_NOT_SUPPORTED"},
      // F
      {"F to C is scientific", Kind::F, 0, 0, "-1234.5", Kind::C, 24, 0, " -1.2345000000000000E+03"},
      {"F to short C rounds the mantissa", Kind::F, 0, 0, "1234.56", Kind::C, 9, 0, "1.235E+03"},
      {"F to I rounds", Kind::F, 0, 0, "2.5", Kind::I, 0, 0, "3"},
      {"F to I overflow", Kind::F, 0, 0, "1E+10", Kind::I, 0, 0, nullptr, "CONVT_OVERFLOW"},
      {"F to P", Kind::F, 0, 0, "0.125", Kind::P, 8, 2, "0.13"},
      // X
      {"X to C is hex", Kind::X, 2, 0, "0AFF", Kind::C, 4, 0, "0AFF"},
      {"X to I", Kind::X, 2, 0, "0100", Kind::I, 0, 0, "256"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Value src = Make(c.srcKind, c.srcLen, c.srcDec, c.src);
    Value dst(MakeElementary(c.dstKind, c.dstLen, c.dstDec));
    if (!c.expected) {
      try {
        abap::Move(src, dst);
        ADD_FAILURE() << "no runtime error; got " << Show(dst);
      } catch (const abap::RuntimeError& e) {
        EXPECT_EQ(e.code, c.error);
      }
      continue;
    }
    abap::Move(src, dst);
    EXPECT_EQ(Show(dst), c.expected);
  }
}

TEST(Conversion, StructuresMoveAsText) {
  auto st = std::make_shared<abap::Type>();
  st->kind = Kind::Struct;
  st->components.push_back({"A", MakeElementary(Kind::C, 2), "", false, nullptr});
  st->components.push_back({"B", MakeElementary(Kind::N, 3), "", false, nullptr});
  Value s(st);
  abap::Move(abap::TextLiteral("XY123"), s);
  EXPECT_EQ(s.fields[0].Text(), "XY");
  EXPECT_EQ(s.fields[1].Text(), "123");
  Value c(MakeElementary(Kind::C, 8));
  abap::Move(s, c);
  EXPECT_EQ(c.Text(), "XY123   ");
}

}  // namespace
}  // namespace r3test
