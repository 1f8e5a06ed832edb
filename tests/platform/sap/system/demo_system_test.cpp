// The demo system: deterministic creation and the landscape the driver's
// tests rely on.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "system_admin.h"
#include "system_fixture.h"

namespace r3sim::testing {
namespace {

using abap::SqlValue;

std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

abap::SelectQuery From(const std::string& table, std::vector<std::string> columns,
                       std::optional<abap::SqlCondition> where = std::nullopt) {
  abap::SelectQuery q;
  q.table = table;
  q.columns = std::move(columns);
  q.where = std::move(where);
  q.orderByPrimaryKey = true;
  return q;
}

TEST(DemoSystemTest, CreationIsDeterministicAndRefusesExistingFiles) {
  TempFolder folder;
  std::string error;
  ASSERT_TRUE(CreateDemoSystem(folder.File("a.r3s"), 1, error)) << error;
  ASSERT_TRUE(CreateDemoSystem(folder.File("b.r3s"), 1, error)) << error;
  std::string a = Contents(folder.File("a.r3s"));
  EXPECT_GT(a.size(), 10000u);
  EXPECT_TRUE(a == Contents(folder.File("b.r3s")));
  EXPECT_FALSE(CreateDemoSystem(folder.File("a.r3s"), 1, error));
  EXPECT_NE(error.find("exists"), std::string::npos);
  EXPECT_FALSE(CreateDemoSystem(folder.File("c.r3s"), 0, error));
}

TEST(DemoSystemTest, ScaleMultipliesTheBigTables) {
  TempFolder folder;
  std::string error, path = folder.File("scaled.r3s");
  ASSERT_TRUE(CreateDemoSystem(path, 3, error)) << error;
  auto system = SapSystem::Open(path, error);
  abap::SelectQuery count = From("VBAK", {});
  count.countStar = true;
  // Beside the generated orders, client 100 has two in currencies without
  // two decimals.
  EXPECT_EQ(Rows(*system, Session("100", "DEMO"), count), std::vector<std::string>{"302"});
  EXPECT_EQ(Rows(*OpenDemo(), Session("100", "DEMO"), count), std::vector<std::string>{"102"});
}

TEST(DemoSystemTest, LandscapeHasWhatTheDriverTestsNeed) {
  auto system = OpenDemo();
  ASSERT_TRUE(system);
  auto demo = Session("100", "DEMO");
  // Materials with English and German descriptions.
  auto texts = Rows(*system, demo, From("MAKT", {"SPRAS", "MAKTX"}, Eq("MATNR", SqlValue::OfText("MAT-000001"))));
  EXPECT_EQ(texts, (std::vector<std::string>{"D|Sechskantschraube M6", "E|Hex bolt M6"}));
  // Sales orders with amounts and currency keys; the second client is different.
  auto order = Rows(*system, demo, From("VBAK", {"VBELN", "WAERK"}, Eq("VBELN", SqlValue::OfText("0005000000"))));
  ASSERT_EQ(order.size(), 1u);
  abap::SelectQuery all = From("VBAK", {});
  all.countStar = true;
  EXPECT_EQ(Rows(*system, Session("200", "DEMO"), all), std::vector<std::string>{"10"});
  // The table of every internal type has extreme values.
  auto extremes = Rows(*system, demo, From("ZKVR_TYPES", {"F_DEC", "F_INT4", "F_RAW", "F_INT1", "F_INT2"},
                                           Eq("ID", SqlValue::OfText("0004"))));
  EXPECT_EQ(extremes, std::vector<std::string>{"9999999999999.99|2147483647|FFFFFFFF|255|32767"});
  auto initial = Rows(*system, demo, From("ZKVR_TYPES", {}, Eq("ID", SqlValue::OfText("0001"))));
  EXPECT_EQ(initial, std::vector<std::string>{"100|0001||00000000|00000000|000000|0.00|0|0.000000|00000000|0|0"});
  // Long texts with their INT2 length field.
  auto lengths = Rows(*system, demo, From("ZKVR_LTEXT", {"TXTLEN"}));
  EXPECT_EQ(lengths, (std::vector<std::string>{"300", "1500", "5000"}));
  auto cursor = system->Select(demo, From("ZKVR_LTEXT", {"LTEXT"}, Eq("ID", SqlValue::OfText("0003"))));
  std::vector<SqlValue> row;
  ASSERT_TRUE(cursor->Next(row));
  EXPECT_EQ(row[0].text.size(), 5000u);
  // Tables without TDDAT entry or with a blank group.
  abap::SelectQuery tddat = From("TDDAT", {"TABNAME", "CCLASS"},
                                 All({Eq("TABNAME", SqlValue::OfText("T001W")), Eq("TABNAME", SqlValue::OfText("ZKVR_UNITT"))},
                                     abap::SqlCondition::Kind::Or));
  EXPECT_EQ(Rows(*system, demo, tddat), std::vector<std::string>{"ZKVR_UNITT|"});
  // The table directory in the logon language.
  abap::SelectQuery dd02v;
  dd02v.table = "DD02V";
  dd02v.columns = {"TABNAME", "DDTEXT"};
  dd02v.where = All({Eq("DDLANGUAGE", SqlValue::OfText("D")), Like("TABNAME", "VBA%"),
                     Eq("TABCLASS", SqlValue::OfText("TRANSP"))});
  dd02v.orderBy = {"TABNAME"};
  EXPECT_EQ(Rows(*system, demo, dd02v),
            (std::vector<std::string>{"VBAK|Verkaufsbeleg: Kopfdaten", "VBAP|Verkaufsbeleg: Positionsdaten"}));
  dd02v.where = Like("TABNAME", "ZKVR_DRAFT");
  EXPECT_TRUE(Rows(*system, demo, dd02v).empty());  // inactive tables are not in the directory
  // Clusters of the payroll area with keys PERNR + SEQNR.
  auto rt = system->ImportPiece(demo, "ZKVRINDX", "PY", "0000100100001", "RT");
  ASSERT_TRUE(rt);
  EXPECT_EQ(rt->rows.size(), 5u);
  auto clusters = Rows(*system, demo, From("ZCLUSTDATA", {"DISPNAME", "PIECECLASS"}, Like("DISPNAME", "PAY%")));
  // (PAYROLL_ARCHIVE is the tests' own addition, tests/support/demo_system.h.)
  EXPECT_EQ(clusters, (std::vector<std::string>{"PAYROLL_ARCHIVE|S", "PAYROLL_CURRENCY|B", "PAYROLL_HEADER|S",
                                                "PAYROLL_NOTE|B", "PAYROLL_RESULTS|T"}));
}

}  // namespace
}  // namespace r3sim::testing
