// The output reader and TrimBlanks: well-formed output as the generated
// programs write it, and whatever else a server might send.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "output_table.h"
#include "remote/program_output_reader.h"
#include "remote/trim_blanks.h"
#include "rfc_testing.h"

namespace r3 {
namespace {

struct ReaderCase {
  const char* name;
  std::vector<std::string> lines;
  int maxLength;
  std::vector<std::string> values;  // in order; their number is also the count
  bool broken = false;               // an item is not whole: the output was cut or garbled
};

// Reads the case's output to the end, and counts it first (a reader that
// only reads must find a broken item as well as one that counted).
void Check(const ReaderCase& c) {
  for (bool count : {true, false}) {
    ITAB_H table = r3test::MakeOutputTable(c.lines);
    ProgramOutputReader reader(table, 1);
    if (count) {
      EXPECT_EQ(reader.CountValues(), static_cast<int>(c.values.size())) << c.name;
    }
    std::vector<std::string> read;
    std::vector<char> buffer(static_cast<std::size_t>(c.maxLength) + 1);
    while (read.size() <= c.values.size() && reader.ReadValue(buffer.data(), c.maxLength) == 1) {
      read.emplace_back(buffer.data());
    }
    EXPECT_EQ(read, c.values) << c.name;
    EXPECT_EQ(reader.MetBrokenItem(), c.broken) << c.name << (count ? ", counted" : ", read");
  }
}

TEST(ProgramOutputReader, Cases) {
  const std::string longValue(1019, 'v');
  // Long values that go on in the next lines: 1020 + 1024 + 6 characters;
  // one that ends in blanks exactly at a line's end (its colon opens the
  // next line); one that is longer than the whole output.
  const std::string spanning = std::string(1020, 'a') + std::string(1024, 'b') + "cc  cc";
  const std::string blankEnd = std::string(2033, 'x') + "      ";
  const ReaderCase spanningCases[] = {
      {"long value over three lines", {"2050:" + spanning.substr(0, 1019), spanning.substr(1019, 1024),
                                       spanning.substr(2043) + ":1:Z:"},
       4000, {spanning, "Z"}},
      {"long value ending in blanks with the line", {"1:A:2039:" + blankEnd.substr(0, 1015),
                                                     blankEnd.substr(1015), ":1:B:"},
       4000, {"A", blankEnd, "B"}},
      {"long value going on with blanks at a line's start",
       {"1100:" + std::string(1019, 'a'), "   " + std::string(78, 'b') + ":1:C:"}, 4000,
       {std::string(1019, 'a') + "   " + std::string(78, 'b'), "C"}},
      {"long value ending with its first line", {"1:A:1015:" + std::string(1009, 'x'), ":1:B:"}, 4000,
       {"A", std::string(1009, 'x') + "      ", "B"}},
      {"long value filling its line to the end", {"1:A:1015:" + std::string(1015, 'x'), ":1:B:"}, 4000,
       {"A", std::string(1015, 'x'), "B"}},
      {"long value cut to the maximum", {"2050:" + spanning.substr(0, 1019), spanning.substr(1019, 1024),
                                         spanning.substr(2043) + ":"},
       10, {spanning.substr(0, 10)}},
      {"output ends inside a long value", {"3000:" + std::string(1019, 'q'), "qq"}, 4000,
       {std::string(1019, 'q') + "qq" + std::string(1022, ' ')}, true},
      {"long value without its closing colon", {"1100:" + std::string(1019, 'a'), std::string(81, 'b') + "1:C:"},
       4000, {std::string(1019, 'a') + std::string(81, 'b'), "C"}, true},
      {"long value ending with its line, no colon after it", {"1:A:1015:" + std::string(1009, 'x'), "1:B:"}, 4000,
       {"A", std::string(1009, 'x') + "      ", "B"}, true},
  };
  for (const ReaderCase& c : spanningCases) Check(c);
  const ReaderCase cases[] = {
      {"one blank line", {""}, 10, {}},
      {"no lines at all", {}, 10, {}},
      {"empty value and colon inside a value", {"2:AB:::3:x:y:"}, 10, {"AB", "", "x:y"}},
      {"cut to the maximum, next item still found", {"5:ABCDE:1:F:"}, 2, {"AB", "F"}},
      {"a record over two lines", {"3:ABC:2:DE:", "1:F:"}, 10, {"ABC", "DE", "F"}},
      {"blanks around a line", {"   3:ABC:   "}, 10, {"ABC"}},
      {"blank lines between", {"1:A:", "", "   ", "1:B:"}, 10, {"A", "B"}},
      {"value of a whole line", {"1019:" + longValue, ":"}, 1019, {longValue}},
      {"maximum length 0", {"3:ABC:1:D:"}, 0, {"", ""}},
      // Malformed output: the reader stays inside the line and moves on.
      {"no colon", {"12ABC", "1:Z:"}, 10, {"ABC", "Z"}, true},
      {"length past the line's end", {"9:AB", "1:C:"}, 10, {"AB", "C"}, true},
      {"length digits that overflow", {"99999999999999999999999:X:", "1:Y:"}, 10, {"X:", "Y"}, true},
      {"garbage before the colon", {"4x:abcd:"}, 10, {"abcd"}, true},
      {"value longer than its length says", {"1:Z:2:ABC1:D:"}, 10, {"Z", "AB", "D"}, true},
      {"only a colon", {":"}, 10, {""}, true},
  };
  for (const ReaderCase& c : cases) Check(c);
  EXPECT_EQ(RfcTestLiveTables(), 0u) << "an owning reader left its table";
}

TEST(ProgramOutputReader, CountsOnceAndLeavesThePosition) {
  ITAB_H table = r3test::MakeOutputTable({"1:A:1:B:", "1:C:"});
  ProgramOutputReader reader(table, 0);
  char value[4];
  ASSERT_EQ(reader.ReadValue(value, 3), 1);
  EXPECT_STREQ(value, "A");
  EXPECT_EQ(reader.CountValues(), 3);
  ItFree(table);  // a second count must not read the table again
  EXPECT_EQ(reader.CountValues(), 3);
  ASSERT_EQ(reader.ReadValue(value, 3), 1);  // the current line is already read
  EXPECT_STREQ(value, "B");
  std::strcpy(value, "old");
  EXPECT_EQ(reader.ReadValue(value, 3), 0);
  EXPECT_STREQ(value, "old") << "the destination stays as it was at the end";
  ItDelete(table);
}

TEST(ProgramOutputReader, WithoutTable) {
  ProgramOutputReader reader(ITAB_NULL, 1);
  char value[2] = "x";
  EXPECT_EQ(reader.CountValues(), -1);
  EXPECT_EQ(reader.ReadValue(value, 1), 0);
}

struct TrimCase {
  const char* source;
  std::size_t width;
  const char* trimmed;
};

TEST(TrimBlanks, Cases) {
  const TrimCase cases[] = {
      {"  ab c  ", 8, "ab c"}, {"        ", 8, ""}, {"", 0, ""},
      {"abc", 3, "abc"},      {"ab  cd", 3, "ab"}, {"\tx\t ", 4, "\tx\t"},
  };
  for (const TrimCase& c : cases) {
    char dest[16];
    std::memset(dest, '#', sizeof dest);
    EXPECT_EQ(TrimBlanks(c.source, c.width, dest), std::strlen(c.trimmed)) << c.source;
    EXPECT_STREQ(dest, c.trimmed) << '"' << c.source << '"';
  }
}

}  // namespace
}  // namespace r3
