// Table-display authority on the demo system: the restricted user neither
// sees nor opens tables outside its authorization groups, and once
// Z_QDL_CHECK_TABSEC is listed in TFDIR that module alone decides, for
// tables and for clusters.
#include <gtest/gtest.h>

#include "demo_link.h"
#include "system/system_admin.h"

namespace sim_e2e {
namespace {

// Z_QDL_CHECK_TABSEC listed in TFDIR while the object lives.
class SecurityModuleListed {
 public:
  SecurityModuleListed() { Set(true); }
  ~SecurityModuleListed() { Set(false); }

 private:
  static void Set(bool listed) {
    std::string error;
    EXPECT_TRUE(r3sim::SetSecurityModule(DemoSystemPath(), listed, error)) << error;
  }
};

// The table names of a table-name list of transparent and pool tables.
std::vector<std::string> ListedTables(const Logon& logon) {
  ProgramResult result = RunProgram(logon, TableNameListProgram("TP", "", 100));
  EXPECT_EQ(result.rc, RFC_OK) << result.exception << ": " << result.message;
  std::vector<std::string> names;
  for (std::size_t i = 0; i < result.values.size(); i += 2) names.push_back(result.values[i]);
  return names;
}

struct OpenCase {
  const char* table;
  bool allowed;
};

void ExpectFieldListAccess(const Logon& logon, const std::vector<OpenCase>& cases) {
  for (const OpenCase& c : cases) {
    SCOPED_TRACE(c.table);
    ProgramResult result = RunProgram(logon, TableFieldListProgram(c.table));
    if (c.allowed) {
      EXPECT_EQ(result.rc, RFC_OK) << result.exception << ": " << result.message;
      EXPECT_FALSE(result.values.empty());
    } else {
      EXPECT_EQ(result.rc, RFC_EXCEPTION);
      EXPECT_EQ(result.exception, "KVR_SECURITY_ERROR");
    }
  }
}

using Names = std::vector<std::string>;

TEST(TableSecurity, RestrictedUserKeepsToItsAuthorizationGroups) {
  // LIMITED may display the groups MA, VC and &NC& (tables without group).
  ExpectFieldListAccess(kLimited, {{"MARA", true},
                                   {"KNA1", true},
                                   {"T001W", true},       // no TDDAT entry
                                   {"ZKVR_UNITT", true},  // blank group
                                   {"VBAK", false},
                                   {"ZKVR_TYPES", false},
                                   {"DD02L", false}});
  EXPECT_EQ(ListedTables(kLimited),
            (Names{"KNA1", "MAKT", "MARA", "T001W", "TCURC", "TCURX", "ZCLUSTDATA", "ZCLUSTKEY", "ZKVR_UNITT"}));
}

TEST(TableSecurity, ListedSecurityModuleAloneDecides) {
  SecurityModuleListed module;
  // The module refuses LIMITED the table MAKT only; S_TABU_DIS is not asked.
  ExpectFieldListAccess(kLimited, {{"MAKT", false}, {"VBAK", true}, {"ZKVR_TYPES", true}});
  EXPECT_EQ(ListedTables(kLimited),
            (Names{"DD01L", "DD01T", "DD02L", "DD02T", "DD03L", "DD04L", "DD04T", "DD07L", "DD07T", "KNA1", "MARA",
                   "T001W", "TCURC", "TCURX", "TDDAT", "TFDIR", "VBAK", "VBAP", "ZCLUSTDATA", "ZCLUSTKEY", "ZKVRINDX",
                   "ZKVR_LTEXT", "ZKVR_TYPES", "ZKVR_UNITT"}));
  ExpectFieldListAccess(kDemo, {{"MAKT", true}});
}

// The number of clusters a cluster-name list of every cluster holds.
std::size_t ListedClusters(const Logon& logon) {
  ProgramResult result = RunProgram(logon, ClusterNameListProgram(""));
  EXPECT_EQ(result.rc, RFC_OK) << result.exception << ": " << result.message;
  return result.values.size() / 2;
}

// A cluster is checked as its cluster database table ZKVRINDX (group ZK):
// by S_TABU_DIS, which LIMITED lacks, or by a listed security module alone.
// The cluster-name list lists only the clusters the open lets through.
TEST(ClusterSecurity, ClustersAreCheckedAsTheirDatabaseTable) {
  constexpr std::size_t kDemoClusters = 5;
  ProgramResult refused = RunProgram(kLimited, ClusterFieldListProgram("PAYROLL_RESULTS"));
  EXPECT_EQ(refused.rc, RFC_EXCEPTION);
  EXPECT_EQ(refused.exception, "KVR_SECURITY_ERROR");
  EXPECT_EQ(ListedClusters(kLimited), 0u);
  EXPECT_EQ(RunProgram(kDemo, ClusterFieldListProgram("PAYROLL_RESULTS")).rc, RFC_OK);
  EXPECT_EQ(ListedClusters(kDemo), kDemoClusters);
  SecurityModuleListed module;
  EXPECT_EQ(RunProgram(kLimited, ClusterFieldListProgram("PAYROLL_RESULTS")).rc, RFC_OK);
  EXPECT_EQ(ListedClusters(kLimited), kDemoClusters);
  std::string error;
  ASSERT_TRUE(r3sim::DenyTable(DemoSystemPath(), "100", "LIMITED", "ZKVRINDX", error)) << error;
  refused = RunProgram(kLimited, ClusterFieldListProgram("PAYROLL_RESULTS"));
  const std::size_t listed = ListedClusters(kLimited);
  EXPECT_TRUE(r3sim::AllowTable(DemoSystemPath(), "100", "LIMITED", "ZKVRINDX", error)) << error;
  EXPECT_EQ(refused.rc, RFC_EXCEPTION);
  EXPECT_EQ(refused.exception, "KVR_SECURITY_ERROR");
  EXPECT_EQ(listed, 0u);
}

}  // namespace
}  // namespace sim_e2e
