// The cluster-name list program on the demo system: the entries "CL name"
// with the description of the piece's reference table.
#include <gtest/gtest.h>

#include <algorithm>

#include "demo_link.h"

namespace sim_e2e {
namespace {

TEST(ClusterNameList, NamesClustersWithTheirReferenceTableText) {
  using Names = std::vector<std::string>;
  struct Case {
    const char* name;
    Logon logon;
    const char* pattern;
    Names expected;  // name|description, in name order
  };
  const Case cases[] = {
      {"English; pieces of class B without description", kDemo, "PAY%",
       {"CL PAYROLL_ARCHIVE|Archivierte Abrechnung", "CL PAYROLL_CURRENCY|",
        "CL PAYROLL_HEADER|Payroll result header", "CL PAYROLL_NOTE|", "CL PAYROLL_RESULTS|Payroll result line"}},
      {"German", kDemoGerman, "PAYROLL_R%", {"CL PAYROLL_RESULTS|Zeile des Abrechnungsergebnisses"}},
      {"empty pattern lists all", kDemoGerman, "",
       {"CL PAYROLL_ARCHIVE|Archivierte Abrechnung", "CL PAYROLL_CURRENCY|",
        "CL PAYROLL_HEADER|Kopf des Abrechnungsergebnisses", "CL PAYROLL_NOTE|",
        "CL PAYROLL_RESULTS|Zeile des Abrechnungsergebnisses"}},
      {"no match", kDemo, "NONE%", {}},
      {"a quote in the pattern stays inside it", kDemo, "%' OR DISPNAME LIKE '%", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramResult result = RunProgram(c.logon, ClusterNameListProgram(c.pattern));
    ASSERT_EQ(result.rc, RFC_OK) << result.exception << ": " << result.message;
    // The program reads ZCLUSTDATA without ORDER BY: the order is the
    // database's, so only the set of entries is compared.
    Names entries = Records(result.values, 0, 2);
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, c.expected);
  }
}

}  // namespace
}  // namespace sim_e2e
