// DESCRIBE FIELD ... LENGTH of a dictionary structure counts the alignment
// gaps, and so agrees with the length RFC_GET_STRUCTURE_DEFINITION gives.
#include <gtest/gtest.h>

#include "demo_link.h"

namespace sim_e2e {
namespace {

TEST(StructureLength, DescribeAgreesWithTheStructureDefinition) {
  SourceLines program;
  for (std::string line : std::vector<std::string>{
           "program generated.",
           "tables zkvr_types.",
           "data: begin of itab_fields occurs 10.",
           "  include structure rfc_fields.",
           "data: end of itab_fields.",
           "data: tab_length like rfc_fields-intlength, len(11) type n,",
           "      total type i.",
           "FORM getdata tables datatab structure zqdtab1024.",
           "describe field zkvr_types length len.",
           "call function 'RFC_GET_STRUCTURE_DEFINITION'",
           "  exporting tabname = 'ZKVR_TYPES'",
           "  importing tablength = tab_length",
           "  tables fields = itab_fields",
           "  exceptions table_not_active = 1.",
           "concatenate '11:' len ':' into datatab-text.",
           "len = tab_length.",
           "concatenate datatab-text '11:' len ':' into datatab-text.",
           "loop at itab_fields. total = total + itab_fields-intlength. endloop.",
           "len = total.",
           "concatenate datatab-text '11:' len ':' into datatab-text.",
           "append datatab.",
           "endform.",
       }) {
    line.resize(kSourceLineLength, ' ');
    program.push_back(line);
  }
  ProgramResult result = RunProgram(kDemo, program);
  ASSERT_EQ(result.rc, RFC_OK) << result.message;
  ASSERT_EQ(result.values.size(), 3u);
  EXPECT_EQ(result.values[0], result.values[1]);
  // The fields alone add up to less: ZKVR_TYPES has gaps before I, F and INT2.
  EXPECT_GT(std::stoi(result.values[0]), std::stoi(result.values[2]));
}

}  // namespace
}  // namespace sim_e2e
