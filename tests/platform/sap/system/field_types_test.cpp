// ABAP's conversions into the stored form of each dictionary type.
#include <gtest/gtest.h>

#include "field_types.h"

namespace r3sim {
namespace {

using abap::SqlValue;

TEST(FieldTypesTest, CanonicalDecimals) {
  const std::vector<std::tuple<std::string, int, std::string>> cases = {
      {"12.5", 2, "12.50"},   {"-0.004", 2, "0.00"},  {"0.005", 2, "0.01"},   {"-0.005", 2, "-0.01"},
      {"99.995", 2, "100.00"}, {"12.50-", 2, "-12.50"}, {"  7 ", 0, "7"},       {"", 3, "0.000"},
      {"+3", 1, "3.0"},        {"0012.30", 2, "12.30"}, {"1.5", 0, "2"},
      // texts in the canonical form, or nearly
      {"-12.50", 2, "-12.50"}, {"-0.00", 2, "0.00"},   {"0.00", 2, "0.00"},    {"-0", 0, "0"},
      {"12.5", 1, "12.5"},     {"12.50", 1, "12.5"},   {"12", 2, "12.00"},     {"012", 0, "12"},
  };
  for (const auto& [text, decimals, expected] : cases) EXPECT_EQ(CanonicalDecimal(text, decimals), expected) << text;
  for (const char* bad : {"1.2.3", "12a", "-", "1 2"}) EXPECT_THROW(CanonicalDecimal(bad, 2), abap::SystemFailure) << bad;
}

TEST(FieldTypesTest, DecimalComparisonIsNumeric) {
  EXPECT_LT(CompareDecimalText("9.99", "10.50"), 0);
  EXPECT_GT(CompareDecimalText("-1.00", "-2.5"), 0);
  EXPECT_EQ(CompareDecimalText("0.00", "-0"), 0);
  EXPECT_EQ(CompareDecimalText("1.5", "1.50"), 0);
  EXPECT_LT(CompareDecimalText("-100", "2"), 0);
}

TEST(FieldTypesTest, ConversionsIntoEachType) {
  struct Case {
    abap::DictField field;
    SqlValue in;
    std::string out;  // text form of the result
  };
  const std::vector<Case> cases = {
      {MakeField("C", "CHAR", 5), SqlValue::OfText("abcdefg"), "abcde"},
      {MakeField("C", "CHAR", 5), SqlValue::OfText(" a  "), " a"},
      {MakeField("N", "NUMC", 6), SqlValue::OfText("12"), "000012"},
      {MakeField("N", "NUMC", 3), SqlValue::OfInteger(12345), "345"},
      {MakeField("D", "DATS", 8), SqlValue::OfText(""), "00000000"},
      {MakeField("P", "DEC", 7, 2), SqlValue::OfInteger(-5), "-5.00"},
      {MakeField("X", "RAW", 3), SqlValue::OfRaw("0a"), "0A0000"},
  };
  for (const Case& c : cases) EXPECT_EQ(ConvertForField(c.field, c.in).text, c.out) << c.field.datatype;
  EXPECT_EQ(ConvertForField(MakeField("I", "INT4", 10), SqlValue::OfText(" 42-")).integer, -42);
  EXPECT_EQ(ConvertForField(MakeField("I", "INT4", 10), SqlValue::OfDecimal("2.5")).integer, 3);
  EXPECT_THROW(ConvertForField(MakeField("B", "INT1", 3), SqlValue::OfInteger(256)), abap::SystemFailure);
  EXPECT_THROW(ConvertForField(MakeField("S", "INT2", 5), SqlValue::OfInteger(-32769)), abap::SystemFailure);
  EXPECT_THROW(ConvertForField(MakeField("P", "DEC", 5, 2), SqlValue::OfText("1234.5")), abap::SystemFailure);
  EXPECT_THROW(ConvertForField(MakeField("I", "INT4", 10), SqlValue::OfText("x1")), abap::SystemFailure);
}

}  // namespace
}  // namespace r3sim
