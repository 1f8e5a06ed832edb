// The type mapping from SAP types to report-engine type codes and sizes.
#include <gtest/gtest.h>

#include <cstring>

#include "model/column_layout.h"

namespace r3 {
namespace {

struct MappingCase {
  char sapType;
  std::int32_t length;
  std::uint16_t type;
  std::uint16_t size;
  std::uint32_t displayLength;
};

// A number's display length holds its widest text and the NUL: for packed
// numbers 2 * length - 1 digits, a sign, a decimal point and the zero before
// it when all digits are decimals (0.5- for length 1); every other type keeps
// its SAP length plus 1.
TEST(TypeMapping, MapsEachSapType) {
  const MappingCase cases[] = {
      {'$', 7, 7, 8, 17},     {'B', 1, 2, 2, 4},      {'b', 1, 2, 2, 4},       {'s', 2, 2, 2, 7},
      {'S', 2, 2, 2, 7},      {'C', 10, 11, 11, 11},  {'C', 255, 11, 256, 256}, {'C', 256, 13, 10, 257},
      {'n', 300, 13, 10, 301}, {'N', 8, 11, 9, 9},    {'D', 8, 9, 4, 9},       {'d', 8, 9, 4, 9},
      {'F', 8, 6, 8, 25},     {'f', 8, 6, 8, 25},     {'P', 8, 6, 8, 19},      {'p', 16, 6, 8, 35},
      {'P', 1, 6, 8, 5},      {'I', 4, 4, 4, 12},     {'i', 4, 4, 4, 12},      {'T', 6, 10, 4, 7},
      {'X', 16, 255, 0, 17},  {'g', 8, 255, 0, 9},    {'y', 8, 255, 0, 9},     {'\0', 0, 255, 0, 1},
      {'C', -5, 11, 1, 0xFFFFFFFCu},
  };
  for (const MappingCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "type '" << c.sapType << "' length " << c.length);
    const SapTypeMapping m = MapSapType(c.sapType, c.length);
    EXPECT_EQ(m.type, c.type);
    EXPECT_EQ(m.size, c.size);
    EXPECT_EQ(DisplayLengthOf(c.sapType, c.length), c.displayLength);
  }
}

TEST(TypeMapping, ColumnSpecTakesNameStringFormAndMapping) {
  FieldDescription field{};
  std::strcpy(field.name, "RAWDATA");
  field.type = 'X';
  field.length = 16;
  ColumnSpec spec{};
  FillColumnSpec(spec, field);
  EXPECT_STREQ(spec.name, "RAWDATA");
  EXPECT_EQ(spec.altType, 11);
  EXPECT_EQ(spec.type, 255);
  EXPECT_EQ(spec.size, 0);
  EXPECT_EQ(spec.displayLength, 17);
}

}  // namespace
}  // namespace r3
