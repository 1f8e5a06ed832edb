// Reading field-list output that does not hold what it should: counts that
// would be negative, records cut short, more keys than fields.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dictionary/field_list_reading.h"
#include "remote/program_output_reader.h"
#include "rfc_api.h"

namespace r3 {
namespace {

TEST(FieldReading, CountsNeverGoNegativeOrPastTheValues) {
  struct Case {
    int values, header;
    std::int32_t fields;
  };
  const Case cases[] = {{-1, 2, 0}, {0, 2, 0}, {1, 2, 0}, {2, 2, 0}, {6, 2, 0},
                        {7, 2, 1}, {11, 2, 1}, {12, 2, 2}, {6, 7, 0}, {42, 7, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.values << " values, " << c.header << " in the header");
    EXPECT_EQ(FieldRecordCount(c.values, c.header), c.fields);
  }
  EXPECT_EQ(KeyCountWithin(-3, 4), 0);
  EXPECT_EQ(KeyCountWithin(2, 4), 2);
  EXPECT_EQ(KeyCountWithin(9, 4), 4);
}

TEST(FieldReading, RecordCutShortLeavesItsMembersEmpty) {
  ITAB_H table = ItCreate("KvrObjectColumns", kOutputLineLength, 0, 0);
  ASSERT_NE(table, ITAB_NULL);
  const std::string line = "5:MATNR:8:Material:1:C:2:18:";  // the offset is missing
  char* row = static_cast<char*>(ItAppLine(table));
  std::memset(row, ' ', kOutputLineLength);
  std::memcpy(row, line.data(), line.size());
  {
    ProgramOutputReader reader(table, 0);
    FieldDescription field{};
    field.offset = 99;
    ReadFieldRecord(reader, field);
    EXPECT_STREQ(field.name, "MATNR");
    EXPECT_STREQ(field.text, "Material");
    EXPECT_EQ(field.type, 'C');
    EXPECT_EQ(field.length, 18);
    EXPECT_EQ(field.offset, 0);
    FieldDescription beyond{};
    ReadFieldRecord(reader, beyond);
    EXPECT_STREQ(beyond.name, "");
    EXPECT_EQ(beyond.type, '\0');
  }
  ItDelete(table);
}

}  // namespace
}  // namespace r3
