// The value conversions by type code and the day number of a date, as
// tables of texts and the values the report engine must receive.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "interface/memo_ref.h"
#include "model/column.h"
#include "query/abap_literal.h"
#include "records/day_number.h"
#include "records/value_conversion.h"

namespace {

r3::ValueSlot Slot(const std::string& text) {
  r3::ValueSlot slot;
  std::memset(&slot, 0, sizeof slot);
  std::memcpy(slot.text, text.data(), text.size());
  slot.isInline = 1;
  return slot;
}

// A column of the given type; columns are not copied, so each test makes
// its own.
struct TestColumn : r3::ColumnBase {
  explicit TestColumn(std::uint16_t valueType, std::uint16_t valueSize = 8, std::uint16_t length = 0) {
    type = valueType;
    size = valueSize;
    altType = r3::kValueString;
    displayLength = length;
  }
};

// The value written for text (nullopt for null), read back as T; the bytes
// after T must stay as they were.
template <class T>
std::optional<T> Convert(std::uint16_t type, const std::string& text) {
  r3::ValueSlot slot = Slot(text);
  TestColumn column(type);
  unsigned char destination[16];
  std::memset(destination, 0xA5, sizeof destination);
  std::uint16_t nullFlag = 0x5A5A;
  EXPECT_EQ(r3::ConvertValue(slot, column, destination, &nullFlag), 0) << text;
  for (std::size_t i = sizeof(T); i < sizeof destination; ++i) EXPECT_EQ(destination[i], 0xA5) << text;
  if (nullFlag == 1) {
    for (unsigned char byte : destination) EXPECT_EQ(byte, 0xA5) << "null wrote a value: " << text;
    return std::nullopt;
  }
  EXPECT_EQ(nullFlag, 0) << text;
  T value;
  std::memcpy(&value, destination, sizeof value);
  return value;
}

template <class T>
struct Case {
  const char* text;
  std::optional<T> expected;
};

template <class T>
void CheckAll(std::uint16_t type, std::initializer_list<Case<T>> cases) {
  for (const Case<T>& c : cases) {
    EXPECT_EQ(Convert<T>(type, c.text), c.expected) << "type " << type << ", text \"" << c.text << "\"";
  }
}

constexpr std::nullopt_t kNull = std::nullopt;

TEST(ConvertValue, SixteenBitIntegers) {
  CheckAll<std::int16_t>(r3::kValueInt16, {{"", kNull},
                                           {"-", 0},
                                           {"+", 0},
                                           {"12", 12},
                                           {"-12", -12},
                                           {"+5", 5},
                                           {"12a", kNull},
                                           {" 12", kNull},
                                           {"1-2", kNull},
                                           {"70000", 4464},
                                           {"65536", 0},
                                           {"-32768", -32768},
                                           {"32768", -32768}});
}

TEST(ConvertValue, ThirtyTwoBitIntegers) {
  CheckAll<std::int32_t>(r3::kValueInt32, {{"", kNull},
                                           {"+5", 5},
                                           {"-5", -5},
                                           {"-", kNull},
                                           {"+", kNull},
                                           {"2147483647", 2147483647},
                                           {"2147483648", INT32_MIN},
                                           {"4294967296", 0},
                                           {"5.0", kNull},
                                           {"5 ", kNull}});
  CheckAll<std::uint32_t>(r3::kValueUInt32, {{"", kNull},
                                             {"5", 5u},
                                             {"+5", kNull},
                                             {"-5", kNull},
                                             {"4294967295", 4294967295u},
                                             {"4294967296", 0u},
                                             {"1x", kNull}});
}

TEST(ConvertValue, NumbersAndCurrencyAmountsTimesAHundred) {
  for (std::uint16_t type : {r3::kValueNumber, r3::kValueCurrency}) {
    CheckAll<double>(type, {{"1234.50", 123450.0},
                            {"-1234.50", -123450.0},
                            {"0", 0.0},
                            {"  12.5", 1250.0},
                            {"12.5abc", 1250.0},
                            {"abc", 0.0},
                            {"1.5E+02", 15000.0},
                            // The largest floats have no hundredfold: null, not infinity.
                            {"1.7976931348623157E+308", kNull},
                            {"-1.7976931348623157E+308", kNull},
                            {"1.7976931348623157E+306", 1.7976931348623157E+308},
                            // An empty text is no value: null, not whatever the buffer held.
                            {"", kNull}});
  }
}

// Numbers as the server writes them are read without the C library; they
// must come out bit for bit as strtod reads them, the sign of zero too.
TEST(ConvertValue, PlainDecimalsAsTheCLibraryReadsThem) {
  for (const char* text : {"0.1", "0.07", "1.005", "-8.675", "-0.00", "12.", "+5", "123456789012.345",
                           "999999999999999", "1234567890123456", "0.000000000000001", "4503599627370497",
                           "72057594.037927937"}) {
    std::optional<double> value = Convert<double>(r3::kValueNumber, text);
    ASSERT_TRUE(value.has_value()) << text;
    const double expected = std::strtod(text, nullptr) * 100.0;
    EXPECT_EQ(std::memcmp(&*value, &expected, sizeof expected), 0) << text << ": " << *value << " not " << expected;
  }
}

TEST(ConvertValue, DatesAsDayNumbers) {
  CheckAll<std::int32_t>(r3::kValueDate, {{"", kNull},
                                          {"00000000", kNull},
                                          {"20000101", 2451544},
                                          {"19700101", 2440587},
                                          {"15821015", 2299160},
                                          {"15821004", 2299159},
                                          {"20240229", 2460369},
                                          {"2000", kNull},
                                          {"200001", kNull},
                                          {"20000100", kNull},
                                          // Dates that do not exist are null, never the day number -1.
                                          {"20230229", kNull},
                                          {"20001301", kNull},
                                          {"19000229", kNull},
                                          {"20000431", kNull}});
}

TEST(ConvertValue, TimesAsSecondsOfTheDay) {
  CheckAll<std::int32_t>(r3::kValueTime, {{"", kNull},
                                          {"000000", 0},
                                          {"235959", 86399},
                                          {"240000", 0},
                                          {"120000", 43200},
                                          {"0130", 5400},
                                          // Parts read as the C library reads numbers.
                                          {"12 030", 43230},
                                          {"1+3000", 5400},
                                          {"12", 43200}});
}

TEST(ConvertValue, StringsCutToTheColumnSizeWithTheirNul) {
  struct StringCase {
    const char* text;
    std::uint16_t size;
    const char* expected;
  };
  for (const StringCase& c : {StringCase{"abcdefg", 5, "abcd"}, StringCase{"abcd", 5, "abcd"},
                              StringCase{"", 5, ""}, StringCase{"x", 1, ""},
                              StringCase{"\xE4\xF6\xFC\xDF", 5, "\xE4\xF6\xFC\xDF"}}) {
    r3::ValueSlot slot = Slot(c.text);
    TestColumn column(r3::kValueString, c.size);
    char destination[8];
    std::memset(destination, '#', sizeof destination);
    std::uint16_t nullFlag = 9;
    EXPECT_EQ(r3::ConvertValue(slot, column, destination, &nullFlag), 0);
    EXPECT_EQ(nullFlag, 0) << "an empty text is an empty string, not null";
    EXPECT_STREQ(destination, c.expected);
    EXPECT_EQ(destination[c.size], '#') << "wrote past the column's size";
  }
}

TEST(ConvertValue, MemoColumnsCopyTheReferenceOnly) {
  const r3::MemoRef ref{3, 301, 17};
  r3::ValueSlot slot = Slot("");
  std::memcpy(slot.text, &ref, sizeof ref);
  slot.holdsMemoRef = 1;
  const TestColumn memo(r3::kValueMemo, 10);
  unsigned char destination[12];
  std::memset(destination, 0xA5, sizeof destination);
  std::uint16_t nullFlag = 9;
  EXPECT_EQ(r3::ConvertValue(slot, memo, destination, &nullFlag), 0);
  EXPECT_EQ(nullFlag, 0);
  EXPECT_EQ(std::memcmp(destination, &ref, sizeof ref), 0);
  EXPECT_EQ(destination[10], 0xA5);

  // Text is never handed out as a reference, nor a reference as text.
  r3::ValueSlot text = Slot("not a reference");
  std::memset(destination, 0xA5, sizeof destination);
  EXPECT_EQ(r3::ConvertValue(text, memo, destination, &nullFlag), 0);
  EXPECT_EQ(nullFlag, 1);
  EXPECT_EQ(destination[0], 0xA5);
  const TestColumn string(r3::kValueString, 12, 12);
  EXPECT_EQ(r3::ConvertValue(slot, string, destination, &nullFlag), 0);
  EXPECT_EQ(nullFlag, 1);
  EXPECT_EQ(r3::ConvertStringForm(slot, string, destination, &nullFlag), 0);
  EXPECT_EQ(nullFlag, 1);
  EXPECT_EQ(destination[0], 0xA5);
}

TEST(ConvertValue, TypeCodesWithoutAConversionAreNullWithSeven) {
  for (std::uint16_t type : {1, 3, 8, 12, 14, 15, 255}) {
    r3::ValueSlot slot = Slot("1");
    TestColumn column(type);
    unsigned char destination[8] = {0xA5};
    std::uint16_t nullFlag = 0;
    EXPECT_EQ(r3::ConvertValue(slot, column, destination, &nullFlag), 7) << type;
    EXPECT_EQ(nullFlag, 1) << type;
    EXPECT_EQ(destination[0], 0xA5) << type;
  }
}

// A column whose room is smaller than its type's value (a FieldInfo of the
// report engine with a size the type mapping never gives) gets null, never
// bytes in the field after it.
TEST(ConvertValue, AValueLargerThanItsRoomIsNull) {
  struct RoomCase {
    std::uint16_t type;
    std::uint16_t size;
    const char* text;
  };
  const r3::MemoRef ref{1, 5, 0};
  for (const RoomCase& c : {RoomCase{r3::kValueInt16, 1, "7"}, RoomCase{r3::kValueInt32, 2, "7"},
                            RoomCase{r3::kValueNumber, 4, "1.5"}, RoomCase{r3::kValueDate, 3, "20000101"},
                            RoomCase{r3::kValueTime, 0, "120000"}, RoomCase{r3::kValueMemo, 2, nullptr},
                            RoomCase{r3::kValueString, 0, "abc"}}) {
    r3::ValueSlot slot = Slot(c.text != nullptr ? c.text : "");
    if (c.text == nullptr) {
      std::memcpy(slot.text, &ref, sizeof ref);
      slot.holdsMemoRef = 1;
    }
    TestColumn column(c.type, c.size, 0);
    unsigned char destination[16];
    std::memset(destination, 0xA5, sizeof destination);
    std::uint16_t nullFlag = 9;
    EXPECT_EQ(r3::ConvertValue(slot, column, destination, &nullFlag), 0) << c.type;
    EXPECT_EQ(nullFlag, 1) << c.type;
    for (unsigned char byte : destination) EXPECT_EQ(byte, 0xA5) << c.type;
    // The string form of a field of length 0 has no room for its NUL.
    nullFlag = 9;
    EXPECT_EQ(r3::ConvertStringForm(slot, column, destination, &nullFlag), 0) << c.type;
    if (c.text != nullptr) {
      EXPECT_EQ(nullFlag, 1) << c.type;
    }
    EXPECT_EQ(destination[0], 0xA5) << c.type;
  }
}

TEST(ConvertStringForm, TextCutToTheDisplayLengthDatesAndNothingElse) {
  struct FormCase {
    std::uint16_t altType;
    const char* text;
    std::uint16_t displayLength;
    int result;
    std::uint16_t nullFlag;
    std::string expected;
  };
  const std::int32_t y2k = 2451544;
  const std::string y2kBytes(reinterpret_cast<const char*>(&y2k), 4);
  for (const FormCase& c : {FormCase{11, "abcdef", 4, 0, 0, "abc"}, FormCase{11, "", 4, 0, 0, ""},
                            FormCase{11, "ab", 11, 0, 0, "ab"}, FormCase{9, "20000101", 9, 0, 0, y2kBytes},
                            FormCase{9, "00000000", 9, 0, 1, "####"}, FormCase{9, "20230229", 9, 0, 1, "####"},
                            FormCase{10, "120000", 7, 7, 1, "####"}, FormCase{6, "1", 2, 7, 1, "####"}}) {
    r3::ValueSlot slot = Slot(c.text);
    TestColumn column(r3::kValueString, 8, c.displayLength);
    column.altType = c.altType;
    char destination[16];
    std::memset(destination, '#', sizeof destination);
    std::uint16_t nullFlag = 9;
    EXPECT_EQ(r3::ConvertStringForm(slot, column, destination, &nullFlag), c.result) << c.text;
    EXPECT_EQ(nullFlag, c.nullFlag) << c.text;
    const std::size_t shown = c.altType == 11 ? c.expected.size() + 1 : c.expected.size();
    EXPECT_EQ(std::string(destination, shown), c.altType == 11 ? c.expected + '\0' : c.expected) << c.text;
    EXPECT_EQ(destination[shown], '#') << c.text;
  }
}

TEST(DayNumber, CalendarRules) {
  struct DateCase {
    int year, month, day;
    std::int32_t expected;
  };
  for (const DateCase& c : {DateCase{2000, 1, 1, 2451544}, DateCase{1970, 1, 1, 2440587},
                            DateCase{1582, 10, 15, 2299160}, DateCase{1582, 10, 4, 2299159},
                            DateCase{2024, 2, 29, 2460369}, DateCase{2000, 2, 29, 2451603},
                            DateCase{1500, 2, 29, 2268991}, DateCase{1999, 12, 31, 2451543},
                            // Dates that do not exist.
                            DateCase{2023, 2, 29, -1}, DateCase{1900, 2, 29, -1}, DateCase{1700, 2, 29, -1},
                            DateCase{2000, 13, 1, -1}, DateCase{2000, 0, 1, -1}, DateCase{2000, 4, 31, -1},
                            DateCase{2000, 1, 0, -1}, DateCase{-4714, 1, 1, -1}}) {
    EXPECT_EQ(r3::DayNumberOfDate(c.year, c.month, c.day), c.expected) << c.year << "-" << c.month << "-" << c.day;
  }
}

// The selection writes day numbers back as dates with the same count.
TEST(DayNumber, AgreesWithTheDatesOfTheSelection) {
  for (std::int32_t n = r3::DayNumberOfDate(1583, 1, 1); n < r3::DayNumberOfDate(2400, 1, 1); n += 17) {
    std::int16_t year = 0;
    std::uint16_t month = 0, day = 0;
    r3::DayNumberToDate(static_cast<std::uint32_t>(n), &year, &month, &day);
    ASSERT_EQ(r3::DayNumberOfDate(year, month, day), n) << year << "-" << month << "-" << day;
  }
}

}  // namespace
