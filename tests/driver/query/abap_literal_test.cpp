// Values as ABAP literals, the values that cannot be one, patterns in the
// syntax of LIKE and of CP, and the dates of day numbers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include <limits>

#include "query/abap_literal.h"
#include "query/pattern_value.h"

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
      // Packed values as typed, not as their doubles hold them.
      {250007.0, '$', "'2500.07'"},  {251118.0, 'P', "'2511.18'"},   {-987654321.0, 'P', "'-9876543.21'"},
      {999999999999999.0, 'P', "'9999999999999.99'"},               {1e22, 'P', "'100000000000000000000.'"},
      // At most 14 decimals, rounded half away from zero.
      {5e-12, 'P', "'0.00000000000005'"}, {5.5e-13, 'P', "'0.00000000000001'"}, {-1.5e-13, 'P', "'0.'"},
      {99.9999999999999, 'P', "'1.'"},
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
}

TEST(FormatAbapLiteral, ValuesThatCannotBeALiteralAreRefused) {
  const double infinite = std::numeric_limits<double>::infinity();
  const double notANumber = std::numeric_limits<double>::quiet_NaN();
  const double minusInfinite = -infinite;
  const std::string longest(253, 'a');  // 255 characters with its quotes
  const std::string tooLong(254, 'a');
  const std::string quotes(127, '\'');  // 256 characters once each is doubled
  struct Case {
    const char* name;
    std::uint16_t valueType;
    char sapType;
    const void* value;
  };
  const Case cases[] = {
      {"infinite packed", 7, 'P', &infinite},      {"infinite number", 6, 'F', &infinite},
      {"minus infinite", 6, 'P', &minusInfinite}, {"not a number", 7, 0, &notANumber},
      {"line feed", 11, 'C', "A\nB"},             {"carriage return", 11, 'C', "A\rB"},
      {"tab", 11, 'C', "A\tB"},                   {"a line break in a text of another code", 3, 'C', "\n"},
      {"a literal of 256 characters", 11, 'C', tooLong.c_str()},
      {"quotes that double to 256 characters", 11, 'C', quotes.c_str()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    char text[kLiteralMax + 1] = "x";
    char errorText[255] = "";
    EXPECT_EQ(FormatAbapLiteral(c.valueType, c.sapType, c.value, text, errorText), 1);
    EXPECT_STREQ(text, "");
    EXPECT_NE(errorText[0], '\0');
    EXPECT_EQ(std::strpbrk(errorText, "\r\n"), nullptr) << "the reason is one line";
    EXPECT_EQ(FormatAbapLiteral(c.valueType, c.sapType, c.value, text, nullptr), 1);
  }
  EXPECT_EQ(Format(11, 'C', longest.c_str()), "'" + longest + "'");
}

TEST(IsNumberLiteral, WhatAPackedNumberCanBeMadeOf) {
  const std::pair<const char*, bool> cases[] = {
      {"12", true},    {"-5", true},     {"'00001'", true}, {"'  42 '", true}, {"'12.5'", true},
      {"'-3'", true},  {"'3-'", true},   {"'+ 7'", true},   {"''", true},      {"' '", true},
      {"'.5'", true},  {"'ABC'", false}, {"'1A'", false},   {"'1.2.3'", false}, {"'-3-'", false},
      {"'.'", false},  {"'1e5'", false}, {"'1 2'", false},  {"'O''1'", false}, {"'-'", false},
  };
  for (const auto& [literal, number] : cases) EXPECT_EQ(IsNumberLiteral(literal), number) << literal;
}

TEST(ConvertPatternValue, LikeAndCompareSyntax) {
  struct Case {
    const char* value;  // the string value before formatting
    const char* like;   // null: no pattern
    bool escaped;
    const char* compare;
  };
  const Case cases[] = {
      {"ABC", nullptr, false, nullptr},
      {"VELDRIX_LIKEAB*C?", "'AB%C_'", false, "'#A#B*#C+'"},
      {"VELDRIX_LIKEA\\*B", "'A*B'", false, "'#A#*#B'"},
      {"VELDRIX_LIKEA\\\\B", "'A\\B'", false, "'#A\\#B'"},
      {"VELDRIX_LIKE1_0*", "'1#_0%'", true, "'1_0*'"},
      {"VELDRIX_LIKE*%*", "'%#%%'", true, "'*%*'"},
      {"VELDRIX_LIKE#*%", "'##%#%'", true, "'##*%'"},
      {"VELDRIX_LIKE#1", "'#1'", false, "'##1'"},
      {"VELDRIX_LIKE2+2", "'2+2'", false, "'2#+2'"},
      {"VELDRIX_LIKEchf", "'chf'", false, "'#c#h#f'"},
      {"VELDRIX_LIKE\xE4*", "'\xE4%'", false, "'#\xE4*'"},
      {"VELDRIX_STARTWITHAB", "'AB%'", false, "'#A#B*'"},
      {"VELDRIX_STARTWITHA*B", "'A*B%'", false, "'#A#*#B*'"},
      {"VELDRIX_STARTWITH50%", "'50#%%'", true, "'50%*'"},
      {"VELDRIX_STARTWITHA?", "'A?%'", false, "'#A?*'"},
      {"VELDRIX_LIKEO'N*", "'O''N%'", false, "'#O''#N*'"},
      {"VELDRIX_STARTWITHO'", "'O''%'", false, "'#O''*'"},
      {"VELDRIX_LIKE'", "''''", false, "''''"},
      {"VELDRIX_LIKE\\'", "''''", false, "''''"},
      {"VELDRIX_LIKE\\", "''", false, "''"},
      {"VELDRIX_STARTWITH''", "'''''%'", false, "'''''*'"},
      {"before VELDRIX_LIKE_'", "'#_'''", true, "'_'''"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    std::string literal = Format(11, 'C', c.value);
    PatternLiteral like, compare;
    EXPECT_EQ(ConvertPatternValue(literal.c_str(), PatternSyntax::Like, like), c.like != nullptr);
    EXPECT_EQ(ConvertPatternValue(literal.c_str(), PatternSyntax::Compare, compare), c.like != nullptr);
    EXPECT_STREQ(like.text, c.like != nullptr ? c.like : literal.c_str());
    EXPECT_STREQ(compare.text, c.compare != nullptr ? c.compare : literal.c_str());
    EXPECT_EQ(like.escaped, c.escaped);
    EXPECT_FALSE(compare.escaped) << "CP has no ESCAPE addition";
    EXPECT_TRUE(like.complete && compare.complete);
    EXPECT_NE(LiteralValue(like.text), "!") << "the pattern is one literal";
    EXPECT_NE(LiteralValue(compare.text), "!") << "the pattern is one literal";
  }
  // A pattern that its escapes make longer than a literal can be is cut, and says so.
  std::string letters = Format(11, 'C', ("VELDRIX_LIKE" + std::string(200, 'a')).c_str());
  PatternLiteral cut;
  ConvertPatternValue(letters.c_str(), PatternSyntax::Compare, cut);
  EXPECT_FALSE(cut.complete);
  EXPECT_EQ(std::strlen(cut.text), static_cast<std::size_t>(kLiteralMax));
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
