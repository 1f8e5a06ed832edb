// The type mapping from SAP types to report-engine type codes and sizes.
#include <gtest/gtest.h>

#include <cstring>

#include "dictionary/column_layout.h"
#include "dictionary/data_file_handle.h"

namespace r3 {
namespace {

struct MappingCase {
  char sapType;
  std::int32_t length;
  std::uint16_t type;
  std::uint16_t size;
};

TEST(TypeMapping, MapsEachSapType) {
  const MappingCase cases[] = {
      {'$', 7, 7, 8},     {'B', 1, 2, 2},     {'s', 2, 2, 2},    {'C', 10, 11, 11},
      {'C', 255, 11, 256}, {'C', 256, 13, 10}, {'n', 300, 13, 10}, {'N', 8, 11, 9},
      {'D', 8, 9, 4},     {'d', 8, 9, 4},     {'F', 8, 6, 8},    {'P', 8, 6, 8},
      {'I', 4, 4, 4},     {'i', 4, 4, 4},     {'T', 6, 10, 4},   {'X', 16, 255, 0},
      {'g', 8, 255, 0},   {'y', 8, 255, 0},   {'\0', 0, 255, 0}, {'C', -5, 11, 1},
  };
  for (const MappingCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "type '" << c.sapType << "' length " << c.length);
    const SapTypeMapping m = MapSapType(c.sapType, c.length);
    EXPECT_EQ(m.type, c.type);
    EXPECT_EQ(m.size, c.size);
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

TEST(DataFileHandleRecord, StartsUnlinkedAndEmpty) {
  DataFileHandle handle;
  EXPECT_EQ(handle.linkField, -1);
  EXPECT_EQ(handle.tableClass, 0);
  EXPECT_EQ(handle.cluster, nullptr);
  EXPECT_EQ(handle.rowSet, nullptr);
  EXPECT_EQ(handle.firstOfQuery, 0);
  EXPECT_EQ(handle.lastOfQuery, 0);
  EXPECT_EQ(handle.hasClient, 0);
  EXPECT_STREQ(handle.name, "");
  EXPECT_EQ(handle.savedProgram, nullptr);
  EXPECT_EQ(handle.queryState, nullptr);
  EXPECT_EQ(handle.recordLayout, nullptr);
}

}  // namespace
}  // namespace r3
