// The table-name list program on the demo system: which tables it lists,
// with which descriptions, in which order and how many.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <string>

#include "demo_link.h"

namespace sim_e2e {
namespace {

TEST(TableNameList, ListsTheChosenKindsInTheLogonLanguage) {
  using Names = std::vector<std::string>;
  struct Case {
    const char* name;
    Logon logon;
    const char* kinds;
    const char* filter;
    int count;
    Names expected;  // name|description
  };
  const Case cases[] = {
      {"English descriptions", kDemo, "T", "MA%", 500,
       {"MAKT|Material descriptions", "MARA|General material data"}},
      {"German descriptions", kDemoGerman, "T", "MA%", 500,
       {"MAKT|Materialkurztexte", "MARA|Allgemeine Materialdaten"}},
      {"a table without a German text keeps its English one", kDemoGerman, "T", "TCUR%", 500,
       {"TCURC|Currency codes", "TCURX|Decimal places in currencies"}},
      {"empty filter matches all names", kDemo, "C", "", 500, {"BSEG|Accounting document segment"}},
      {"pool tables", kDemo, "P", "%", 500, {"ZKVR_UNITT|Unit of measure texts"}},
      {"views only of view class D", kDemo, "V", "ZKVR_MAT%", 500,
       {"ZKVR_MATV|Materials with descriptions"}},
      {"every kind, in name order, no inactive table", kDemo, "TVCP", "ZKVR%", 500,
       {"ZKVRINDX|Payroll results (cluster database)", "ZKVR_LTEXT|Long texts",
        "ZKVR_MATV|Materials with descriptions", "ZKVR_TYPES|One field of every internal type",
        "ZKVR_UNITT|Unit of measure texts"}},
      {"UP TO n ROWS takes the first names in order", kDemo, "TVCP", "%", 3,
       {"BSEG|Accounting document segment", "DD01L|Domains", "DD01T|R/3 DD: domain texts"}},
      {"UP TO 0 ROWS sets no limit", kDemo, "C", "%", 0, {"BSEG|Accounting document segment"}},
      {"LIKE is case-sensitive", kDemo, "T", "ma%", 500, {}},
      {"one-character wildcard", kDemo, "T", "MAK_", 500, {"MAKT|Material descriptions"}},
      {"a quote in the filter stays inside the pattern", kDemo, "TVCP", "%' OR TABNAME LIKE '%", 500, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramResult result = RunProgram(c.logon, TableNameListProgram(c.kinds, c.filter, c.count));
    ASSERT_EQ(result.rc, RFC_OK) << result.exception << ": " << result.message;
    EXPECT_EQ(Records(result.values, 0, 2), c.expected);
  }
}

// A filter of more than 30 characters pushes the closing quote of the LIKE
// pattern past column 72; the line arrives cut and the system refuses the
// program. Deliberately broken, so it stays out of the program trace.
TEST(TableNameList, FilterCutAtColumn72IsASyntaxError) {
  const char* trace = std::getenv("R3SIM_TRACE");
  const std::string saved = trace ? trace : "";
  unsetenv("R3SIM_TRACE");
  ProgramResult result = RunProgram(kDemo, TableNameListProgram("T", "ZKVR_ABCDEFGHIJKLMNOPQRSTUVWXYZ%", 500));
  if (trace) setenv("R3SIM_TRACE", saved.c_str(), 1);
  EXPECT_EQ(result.rc, RFC_EXCEPTION);
  EXPECT_EQ(result.exception, "SYNTAX_ERROR");
  EXPECT_NE(result.message.find("line 13"), std::string::npos) << result.message;
}

}  // namespace
}  // namespace sim_e2e
