// The dictionary programs of the driver, kept as fixture files exactly as
// the runner sends them, compile and run against the fake system.
#include <gtest/gtest.h>

#include "fake_system.h"
#include "output_items.h"
#include "program_fixtures.h"

namespace r3test {
namespace {

using Status = abap::GetdataOutcome::Status;

TEST(Programs, TableNameListKeepsAuthorizedTablesInNameOrder) {
  FakeSystem sys;
  const char* const tables[][3] = {{"ZSECRET", "TRANSP", ""}, {"ZORDERS", "TRANSP", ""}, {"ZPOOL", "POOL", ""},
                                   {"ZVIEW", "VIEW", "D"},     {"ZGERMAN", "TRANSP", ""}, {"ZNOTEXT", "TRANSP", ""},
                                   {"MARA", "TRANSP", ""}};
  for (const auto& t : tables) sys.AddRow("DD02L", {Txt(t[0]), Txt("A"), Txt(t[1]), Txt(t[2])});
  sys.AddRow("DD02L", {Txt("ZDRAFT"), Txt("N"), Txt("TRANSP"), Txt("")});
  const char* const texts[][4] = {{"ZSECRET", "E", "Secret data", "A"},  {"ZORDERS", "E", "Open orders", "A"},
                                  {"ZORDERS", "D", "Offene Auftraege", "A"}, {"ZPOOL", "E", "Pool: with colon", "A"},
                                  {"ZVIEW", "E", "A view", "A"},          {"ZGERMAN", "D", "Nur deutsch", "A"},
                                  {"ZNOTEXT", "E", "Not yet active", "N"}, {"MARA", "E", "Material", "A"}};
  for (const auto& t : texts) sys.AddRow("DD02T", {Txt(t[0]), Txt(t[1]), Txt(t[2]), Txt(t[3])});
  sys.AddRow("TDDAT", {Txt("ZORDERS"), Txt("SS")});
  sys.AddRow("TDDAT", {Txt("ZSECRET"), Txt("XX")});
  sys.allowedGroups = {"SS", "&NC&"};
  std::vector<std::string> program = FixtureProgram("table_names.abap");
  abap::GetdataOutcome out = abap::RunGetdata(program, TestSession(), &sys);
  ASSERT_EQ(out.status, Status::Ok) << out.message;
  // Views of class D are listed too; a table without a text in the logon
  // language gets its text in another one, a table without an active text
  // an empty description.
  EXPECT_EQ(DecodeItems(out.datatab),
            (std::vector<std::string>{"ZGERMAN", "Nur deutsch", "ZNOTEXT", "", "ZORDERS", "Open orders", "ZPOOL",
                                      "Pool: with colon", "ZVIEW", "A view"}));
  EXPECT_EQ(sys.queries.at(0).upTo, 500);
  // ZGERMAN has no TDDAT entry: its group is &NC&
  EXPECT_EQ(sys.authorityChecks.at(0).at(0).second, "&NC&");

  // With Z_QDL_CHECK_TABSEC in TFDIR its answer alone decides.
  sys.AddRow("TFDIR", {Txt("Z_QDL_CHECK_TABSEC")});
  sys.functions["Z_QDL_CHECK_TABSEC"] = [](const abap::FunctionCall& call) {
    abap::FunctionResult r;
    if (call.exporting.at(0).second.text == "ZPOOL") r.exception = "KVR_SECURITY_ERROR";
    return r;
  };
  sys.authorityChecks.clear();
  out = abap::RunGetdata(program, TestSession(), &sys);
  ASSERT_EQ(out.status, Status::Ok) << out.message;
  EXPECT_EQ(DecodeItems(out.datatab),
            (std::vector<std::string>{"ZGERMAN", "Nur deutsch", "ZNOTEXT", "", "ZORDERS", "Open orders", "ZSECRET",
                                      "Secret data", "ZVIEW", "A view"}));
  EXPECT_TRUE(sys.authorityChecks.empty());
}

TEST(Programs, ClusterNameListPrefixesNamesAndDescribesReferenceTablesOfDisplayableClusters) {
  FakeSystem sys;
  sys.AddRow("ZCLUSTDATA", {Txt("PAYROLL"), Txt("PCL2"), Txt("RD"), Txt("RESULTS"), Txt("T"), Txt("ZPAYSTRUC"),
                            Txt(""), Txt(""), Int(0)});
  sys.AddRow("ZCLUSTDATA", {Txt("PAYBONUS"), Txt("PCL2"), Txt("RD"), Txt("BONUS"), Txt("B"), Txt(""), Txt(""),
                            Txt("P"), Int(8)});
  sys.AddRow("ZCLUSTDATA", {Txt("OTHER"), Txt("PCL2"), Txt("RD"), Txt("X"), Txt("S"), Txt("ZPAYSTRUC"), Txt(""),
                            Txt(""), Int(0)});
  sys.AddRow("ZCLUSTDATA", {Txt("PAYSECRET"), Txt("PCL4"), Txt("RD"), Txt("RESULTS"), Txt("T"), Txt("ZPAYSTRUC"),
                            Txt(""), Txt(""), Int(0)});
  sys.AddRow("DD02T", {Txt("ZPAYSTRUC"), Txt("D"), Txt("Abrechnung"), Txt("A")});
  // A cluster is listed only when its cluster database table may be displayed.
  sys.AddRow("TDDAT", {Txt("PCL2"), Txt("PY")});
  sys.AddRow("TDDAT", {Txt("PCL4"), Txt("XX")});
  sys.allowedGroups = {"PY"};
  abap::GetdataOutcome out = abap::RunGetdata(FixtureProgram("cluster_names.abap"), TestSession(), &sys);
  ASSERT_EQ(out.status, Status::Ok) << out.message;
  // no English text: the text of any language
  EXPECT_EQ(DecodeItems(out.datatab), (std::vector<std::string>{"CL PAYROLL", "Abrechnung", "CL PAYBONUS", ""}));
}

class TableFields : public ::testing::Test {
 protected:
  void SetUp() override {
    sys.AddTable("MARA", "TRANSP", {Char("MANDT", 3, "CLNT"), Char("MATNR", 18), Dec("NETPR", 6, 2, "CURR")});
    sys.AddRow("DD02L", {Txt("MARA"), Txt("A"), Txt("TRANSP"), Txt("")});
    sys.AddRow("DD03L", {Txt("MARA"), Txt("MANDT"), Txt("A"), Txt("MANDT"), Txt("CLNT")});
    sys.AddRow("DD03L", {Txt("MARA"), Txt("MATNR"), Txt("A"), Txt("MATNR"), Txt("CHAR")});
    sys.AddRow("DD03L", {Txt("MARA"), Txt("NETPR"), Txt("A"), Txt("NETPR"), Txt("CURR")});
    sys.AddRow("DD04T", {Txt("MANDT"), Txt("E"), Txt("A"), Txt("Client")});
    sys.AddRow("DD04T", {Txt("MATNR"), Txt("D"), Txt("A"), Txt("Materialnummer")});
    sys.AddRow("TDDAT", {Txt("MARA"), Txt("SS")});
    sys.functions["RFC_GET_STRUCTURE_DEFINITION"] = [this](const abap::FunctionCall& call) {
      abap::FunctionResult r;
      std::string name = call.exporting.at(0).second.text;
      auto it = sys.tables.find(name);
      if (it == sys.tables.end()) {
        r.exception = "TABLE_NOT_ACTIVE";
        return r;
      }
      abap::FunctionCall::TableParameter t;
      t.name = "FIELDS";
      t.fields = {Char("TABNAME", 30), Char("FIELDNAME", 30), Int4("POSITION"), Int4("OFFSET"),
                  Int4("INTLENGTH"), Int4("DECIMALS"), Char("EXID", 1)};
      int offset = 0, pos = 1;
      for (const DictField& f : it->second.structure.fields) {
        t.rows.push_back({Txt(name), Txt(f.name), Int(pos++), Int(offset), Int(f.intlen), Int(f.decimals),
                          Txt(std::string(1, f.inttype))});
        offset += f.intlen;
      }
      r.tables.push_back(t);
      r.importing.emplace_back("TABLENGTH", Int(offset));
      return r;
    };
  }
  FakeSystem sys;
};

TEST_F(TableFields, GivesHeaderAndFiveValuesPerField) {
  sys.allowedGroups = {"SS"};
  abap::GetdataOutcome out = abap::RunGetdata(FixtureProgram("table_fields.abap"), TestSession(), &sys);
  ASSERT_EQ(out.status, Status::Ok) << out.message;
  EXPECT_EQ(DecodeItems(out.datatab), (std::vector<std::string>{"TRANSP", "X",
                                                          "MANDT", "Client", "C", "3", "0",
                                                          "MATNR", "Materialnummer", "C", "18", "3",
                                                          "NETPR", "NETPR", "$", "6", "21"}));
}

TEST_F(TableFields, RefusesAndReportsMissingTables) {
  abap::GetdataOutcome out = abap::RunGetdata(FixtureProgram("table_fields.abap"), TestSession(), &sys);
  EXPECT_EQ(out.status, Status::Exception);
  EXPECT_EQ(out.exception, "KVR_SECURITY_ERROR");
  sys.functions["RFC_GET_STRUCTURE_DEFINITION"] = [](const abap::FunctionCall&) {
    abap::FunctionResult r;
    r.exception = "TABLE_NOT_ACTIVE";
    return r;
  };
  out = abap::RunGetdata(FixtureProgram("table_fields.abap"), TestSession(), &sys);
  EXPECT_EQ(out.status, Status::Exception);
  EXPECT_EQ(out.exception, "KVR_OBJECT_NOT_FOUND");
}

TEST(Programs, ClusterFieldListGivesHeaderKeysAndFields) {
  FakeSystem sys;
  sys.AddTable("PA0001", "TRANSP", {Char("MANDT", 3, "CLNT"), Numc("PERNR", 8)});
  sys.AddTable("ZRESSTRUC", "INTTAB", {Dec("AMOUNT", 7, 2, "CURR"), Char("TEXT", 20)});
  sys.fieldTexts["PA0001-PERNR"] = "Personnel number";
  sys.fieldTexts["ZRESSTRUC-AMOUNT"] = "Amount";
  sys.fieldTexts["ZRESSTRUC-TEXT"] = "Text";
  // Displaying the cluster takes display rights on its cluster database table.
  sys.AddRow("TDDAT", {Txt("PCL2"), Txt("PY")});
  sys.allowedGroups = {"PY"};
  sys.AddRow("ZCLUSTDATA", {Txt("PAYROLL_RESULTS"), Txt("PCL2"), Txt("RS"), Txt("RESULTPIECE"), Txt("T"), Txt("ZRESSTRUC"),
                            Txt(""), Txt(""), Int(0)});
  sys.AddRow("ZCLUSTKEY", {Txt("PCL2"), Txt("RS"), Int(2), Txt("SEQNO"), Txt(""), Txt(""), Txt("N"), Int(5)});
  sys.AddRow("ZCLUSTKEY", {Txt("PCL2"), Txt("RS"), Int(1), Txt("PERNR"), Txt("PA0001"), Txt("PERNR"), Txt("N"), Int(8)});
  sys.functions["RFC_GET_STRUCTURE_DEFINITION"] = [](const abap::FunctionCall&) {
    abap::FunctionResult r;
    abap::FunctionCall::TableParameter t;
    t.name = "FIELDS";
    t.fields = {Char("FIELDNAME", 30), Char("EXID", 1)};
    t.rows = {{Txt("AMOUNT"), Txt("P")}, {Txt("TEXT"), Txt("C")}};
    r.tables.push_back(t);
    return r;
  };
  abap::GetdataOutcome out = abap::RunGetdata(FixtureProgram("cluster_fields.abap"), TestSession(), &sys);
  ASSERT_EQ(out.status, Status::Ok) << out.message;
  EXPECT_EQ(DecodeItems(out.datatab), (std::vector<std::string>{"PCL2", "RS", "RESULTPIECE", "T", "ZRESSTRUC", "", "2",
                                                          "PERNR", "Personnel number", "N", "000008", "0",
                                                          "SEQNO", "", "N", "000005", "0",
                                                          "AMOUNT", "Amount", "$", "000007", "0",
                                                          "TEXT", "Text", "C", "000020", "0"}));
  ASSERT_EQ(sys.authorityChecks.size(), 1u);
  EXPECT_EQ(sys.authorityChecks[0].at(0).second, "PY");
  sys.allowedGroups.clear();
  out = abap::RunGetdata(FixtureProgram("cluster_fields.abap"), TestSession(), &sys);
  EXPECT_EQ(out.exception, "KVR_SECURITY_ERROR");
  sys.allowedGroups = {"PY"};
  // a cluster without keys
  sys.tables["ZCLUSTKEY"].rows.clear();
  out = abap::RunGetdata(FixtureProgram("cluster_fields.abap"), TestSession(), &sys);
  EXPECT_EQ(out.exception, "KVR_OBJECT_NOT_FOUND");
}

}  // namespace
}  // namespace r3test

namespace r3test {
namespace {

// Query programs: the frame with the record count and one read form.
TEST(Programs, QueryOnTableWritesCountAndRecords) {
  FakeSystem sys;
  sys.AddTable("MARA", "TRANSP", {Char("MANDT", 3, "CLNT"), Char("MATNR", 18), Char("MTART", 4)});
  sys.AddRow("MARA", {Txt("100"), Txt("M-01"), Txt("FERT")});
  sys.AddRow("MARA", {Txt("100"), Txt("X-02"), Txt("ROH")});
  sys.AddRow("MARA", {Txt("100"), Txt("M-03"), Txt("HALB")});
  abap::GetdataOutcome out = abap::RunGetdata(FixtureProgram("query_table.abap"), TestSession(), &sys);
  ASSERT_EQ(out.status, Status::Ok) << out.message;
  EXPECT_EQ(DecodeItems(out.datatab), (std::vector<std::string>{"00000000002", "M-01", "FERT", "M-03", "HALB"}));
  EXPECT_EQ(sys.queries.at(0).columns, (std::vector<std::string>{"MATNR", "MTART"}));
}

TEST(Programs, QueryOnClusterImportsPiecesOfMatchingKeys) {
  FakeSystem sys;
  sys.AddTable("DBTAB", "TRANSP", {Char("RELID", 2), Char("SRTFD", 12), Int4("SRTF2")});
  sys.AddTable("REFSTRUC", "INTTAB", {Dec("AMOUNT", 5, 2)});
  for (const char* key : {"K1", "K2"}) {
    for (int part = 0; part < 2; ++part) sys.AddRow("DBTAB", {Txt("XY"), Txt(key), Int(part)});
  }
  abap::ClusterPiece k1, k2;
  k1.fields = k2.fields = {Dec("AMOUNT", 5, 2)};
  k1.rows = {{SqlValue::OfDecimal("3.00")}, {SqlValue::OfDecimal("7.00")}};
  k2.rows = {{SqlValue::OfDecimal("9.00")}, {SqlValue::OfDecimal("2.00")}};
  sys.clusters["DBTAB|XY|K1|PIECE"] = k1;
  sys.clusters["DBTAB|XY|K2|PIECE"] = k2;
  abap::GetdataOutcome out = abap::RunGetdata(FixtureProgram("query_cluster.abap"), TestSession(), &sys);
  ASSERT_EQ(out.status, Status::Ok) << out.message;
  EXPECT_EQ(DecodeItems(out.datatab), (std::vector<std::string>{"00000000001", "K2", "9.00"}));
  EXPECT_TRUE(sys.queries.at(0).distinct);
  EXPECT_EQ(sys.importKeys, (std::vector<std::string>{"K2"}));
}

// A long field of a cluster has no length field of its own: the program
// gives it one, filled with the value's length, so the value arrives whole.
TEST(Programs, QueryOnClusterWritesALongFieldWhole) {
  FakeSystem sys;
  sys.AddTable("DBTAB", "TRANSP", {Char("RELID", 2), Char("SRTFD", 12), Int4("SRTF2")});
  sys.AddRow("DBTAB", {Txt("XY"), Txt("K1"), Int(0)});
  std::string note(590, 'n');
  note += "  end#";
  abap::ClusterPiece k1;
  k1.fields = {Char("NOTES", 600)};
  k1.rows = {{Txt(note)}};
  sys.clusters["DBTAB|XY|K1|PIECE"] = k1;
  abap::GetdataOutcome out = abap::RunGetdata(FixtureProgram("query_cluster_long.abap"), TestSession(), &sys);
  ASSERT_EQ(out.status, Status::Ok) << out.message;
  EXPECT_EQ(DecodeItems(out.datatab), (std::vector<std::string>{"00000000001", "K1", note}));
}

// Without conditions on the key: a key without a cluster gives
// no record, never the rows of the key before it.
TEST(Programs, QueryOnClusterNeverRepeatsAnotherKeysPiece) {
  FakeSystem sys;
  sys.AddTable("DBTAB", "TRANSP", {Char("RELID", 2), Char("SRTFD", 12), Int4("SRTF2")});
  sys.AddTable("REFSTRUC", "INTTAB", {Dec("AMOUNT", 5, 2)});
  for (const char* key : {"K1", "K2"}) sys.AddRow("DBTAB", {Txt("XY"), Txt(key), Int(0)});
  abap::ClusterPiece k1;
  k1.fields = {Dec("AMOUNT", 5, 2)};
  k1.rows = {{SqlValue::OfDecimal("9.00")}, {SqlValue::OfDecimal("7.00")}};
  sys.clusters["DBTAB|XY|K1|PIECE"] = k1;
  std::vector<std::string> program = FixtureProgram("query_cluster.abap");
  // Drop the key condition: "WHERE (", "0", " = ", "'K2'", ") ." become ".".
  auto where = std::find_if(program.begin(), program.end(),
                            [](const std::string& line) { return line.rfind("WHERE (", 0) == 0; });
  ASSERT_NE(where, program.end());
  *where = std::string(".").append(71, ' ');
  program.erase(where + 1, where + 5);
  abap::GetdataOutcome out = abap::RunGetdata(program, TestSession(), &sys);
  ASSERT_EQ(out.status, Status::Ok) << out.message;
  EXPECT_EQ(DecodeItems(out.datatab), (std::vector<std::string>{"00000000002", "K1", "9.00", "K1", "7.00"}));
}

}  // namespace
}  // namespace r3test
