// Values as ABAP literals, LIKE patterns and the dates of day numbers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "query/abap_literal.h"

namespace r3 {
namespace {

std::string Format(std::uint16_t valueType, char sapType, const void* value) {
  char text[kLiteralMax + 1];
  std::memset(text, 'x', sizeof text);
  EXPECT_EQ(FormatAbapLiteral(valueType, sapType, value, text, nullptr), 0);
  return text;
}

// The text an ABAP text literal stands for; "!" when text is not exactly one
// text literal (a quote inside that is not doubled ends it early).
std::string LiteralValue(const std::string& text) {
  if (text.size() < 2 || text.front() != '\'' || text.back() != '\'') return "!";
  std::string value;
  for (std::size_t i = 1; i + 1 < text.size(); ++i) {
    if (text[i] == '\'') {
      if (i + 2 >= text.size() || text[i + 1] != '\'') return "!";
      ++i;
    }
    value += text[i];
  }
  return value;
}

TEST(FormatAbapLiteral, Numbers) {
  struct Case {
    double times100;
    char sapType;
    const char* literal;
  };
  const Case cases[] = {
      {123450.0, 'P', "'1234.5'"},   {1200.0, 'P', "'12.'"},       {50.0, 'p', "'0.5'"},
      {-5.0, '$', "'-0.05'"},        {0.0, 'P', "'0.'"},           {-0.0, 'P', "'0.'"},
      {1200.0, 'F', "'12.'"},        {50.0, 0, "'0.5'"},           {-123450.0, 'F', "'-1234.5'"},
      {12345678901234500.0, 'F', "'123456789012345.'"},
      {123456789012345600.0, 'F', "'1.23456789012346e+015'"},
      {1e22, 'F', "'1.e+020'"},      {5.0, 'F', "'5.e-002'"},       {0.0015, 'F', "'1.5e-005'"},
      {0.0, 'F', "'0.'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.literal);
    EXPECT_EQ(Format(6, c.sapType, &c.times100), c.literal);
    EXPECT_EQ(Format(7, c.sapType, &c.times100), c.literal);
  }
}

TEST(FormatAbapLiteral, IntegersBooleansDatesAndTimes) {
  const std::uint8_t byte = 200;
  const std::int16_t minusFive = -5;
  const std::int32_t minus70000 = -70000;
  const std::uint32_t largest = 4294967295u;
  const std::int16_t yes = 1, two = 2;
  const std::uint32_t days[] = {2451544, 2451603, 2299160, 2299159, 0};
  const std::uint32_t seconds = 3661;
  const std::uint32_t morning[2] = {2451544, 3661};
  const std::uint32_t afternoon[2] = {2451603, 13 * 3600};
  EXPECT_EQ(Format(1, 0, &byte), "200");
  EXPECT_EQ(Format(2, 0, &minusFive), "-5");
  EXPECT_EQ(Format(4, 0, &minus70000), "-70000");
  EXPECT_EQ(Format(5, 0, &largest), "4294967295") << "32-bit unsigned is written unsigned";
  EXPECT_EQ(Format(8, 0, &yes), "1");
  EXPECT_EQ(Format(8, 0, &two), "0");
  EXPECT_EQ(Format(9, 0, &days[0]), "'20000101'");
  EXPECT_EQ(Format(9, 0, &days[1]), "'20000229'");
  EXPECT_EQ(Format(9, 0, &days[2]), "'15821015'");
  EXPECT_EQ(Format(9, 0, &days[3]), "'15821004'");
  EXPECT_EQ(Format(9, 0, &days[4]), "'19000101'");
  EXPECT_EQ(Format(10, 0, &seconds), "'010101'");
  // A double quote would open an ABAP comment: date and time is a text literal.
  EXPECT_EQ(Format(15, 0, morning), "'Jan 1 2000 01:01:01AM'");
  EXPECT_EQ(Format(15, 0, afternoon), "'Feb 29 2000 01:00:00PM'");
}

TEST(FormatAbapLiteral, TextsNeverEndTheirLiteralEarly) {
  const char* const values[] = {"O'NEIL", "'", "''", "'''", "a'')or('", "M\xFCller \xE4\xDF", "", "x\\'"};
  for (const char* value : values) {
    SCOPED_TRACE(value);
    EXPECT_EQ(LiteralValue(Format(11, 'C', value)), value);
    // Codes without a rule of their own are texts too, never pasted raw.
    EXPECT_EQ(LiteralValue(Format(3, 'C', value)), value);
    EXPECT_EQ(LiteralValue(Format(255, 0, value)), value);
  }
  EXPECT_EQ(Format(11, 'C', "O'NEIL"), "'O''NEIL'");
  EXPECT_EQ(Format(11, 'C', std::string(300, 'a').c_str()).size(), 255u);
}

TEST(ConvertPatternValue, LikeAndStartWith) {
  struct Case {
    const char* value;  // the string value before formatting
    int result;
    const char* pattern;
  };
  const Case cases[] = {
      {"ABC", 0, "'ABC'"},
      {"VELDRIX_LIKEAB*C?", 1, "'AB%C_'"},
      {"VELDRIX_LIKEA\\*B", 1, "'A*B'"},
      {"VELDRIX_LIKEA\\\\B", 1, "'A\\B'"},
      {"VELDRIX_STARTWITHAB", 1, "'AB%'"},
      {"VELDRIX_STARTWITHA*B", 1, "'A*B%'"},
      {"VELDRIX_LIKEO'N*", 1, "'O''N%'"},
      {"VELDRIX_STARTWITHO'", 1, "'O''%'"},
      {"VELDRIX_LIKE'", 1, "''''"},
      {"VELDRIX_LIKE\\'", 1, "''''"},
      {"VELDRIX_LIKE\\", 1, "''"},
      {"VELDRIX_STARTWITH''", 1, "'''''%'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    std::string literal = Format(11, 'C', c.value);
    char pattern[kLiteralMax + 1];
    EXPECT_EQ(ConvertPatternValue(literal.c_str(), pattern), c.result);
    EXPECT_STREQ(pattern, c.pattern);
    EXPECT_NE(LiteralValue(pattern), "!") << "the pattern is one literal";
  }
}

TEST(DayNumberToDate, Dates) {
  struct Case {
    std::uint32_t dayNumber;
    int year, month, day;
  };
  const Case cases[] = {
      {2451544, 2000, 1, 1},  {2451603, 2000, 2, 29}, {2299160, 1582, 10, 15}, {2299159, 1582, 10, 4},
      {2440587, 1970, 1, 1},  {2415020, 1900, 1, 1},  {0, 1900, 1, 1},          {0xFFFFFFFFu, 1900, 1, 1},
      {2488069, 2100, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dayNumber);
    std::int16_t year = 0;
    std::uint16_t month = 0, day = 0;
    DayNumberToDate(c.dayNumber, &year, &month, &day);
    EXPECT_EQ(year, c.year);
    EXPECT_EQ(month, c.month);
    EXPECT_EQ(day, c.day);
  }
}

}  // namespace
}  // namespace r3
