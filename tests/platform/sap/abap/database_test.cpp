// The database statements as the system sees them: the SelectQuery and
// FunctionCall the runtime builds from host variables, and where the rows
// and results land.
#include <gtest/gtest.h>

#include "fake_system.h"
#include "output_items.h"
#include "program_fixtures.h"

namespace r3test {
namespace {

using Status = abap::GetdataOutcome::Status;
using K = abap::SqlCondition::Kind;

abap::GetdataOutcome RunBody(FakeSystem& sys, const std::string& body, const std::string& globals = "") {
  std::string program = "program generated.\n" + globals +
                        "FORM getdata tables datatab structure zqdtab1024.\n" + body +
                        "append datatab.\nendform.\n"
                        "form out tables dt structure zqdtab1024 using v.\n"
                        "  data t(1024). t = v. shift t left deleting leading space.\n"
                        "  concatenate dt-text t ';' into dt-text.\n"
                        "endform.\n";
  return abap::RunGetdata(ProgramLines(program), TestSession(), &sys);
}

std::string Output(const abap::GetdataOutcome& out) {
  std::string s = out.datatab.empty() ? std::string() : out.datatab.back();
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

class Database : public ::testing::Test {
 protected:
  void SetUp() override {
    sys.AddRow("TFDIR", {Txt("RFC_GET_STRUCTURE_DEFINITION")});
    sys.AddRow("DD02L", {Txt("MARA"), Txt("A"), Txt("TRANSP"), Txt("")});
    sys.AddRow("DD02L", {Txt("MAKT"), Txt("A"), Txt("TRANSP"), Txt("")});
    sys.AddRow("DD02L", {Txt("VBAK"), Txt("A"), Txt("POOL"), Txt("")});
  }
  FakeSystem sys;
};

TEST_F(Database, SelectTranslatesHostVariablesAndClauses) {
  abap::GetdataOutcome out = RunBody(sys,
                                 "data: name(30) value 'MA%', cls(8) value 'TRANSP  ', n type i value 5.\n"
                                 "data: begin of t occurs 0, tabname(30), tabclass(8), end of t.\n"
                                 "select tabname tabclass from dd02l into table t up to n rows\n"
                                 "  where ( tabname like name or tabname = 'X''Y' )\n"
                                 "    and not tabclass ne cls and as4local eq sy-langu\n"
                                 "  order by tabname.\n");
  ASSERT_EQ(out.status, Status::Ok) << out.message;
  ASSERT_EQ(sys.queries.size(), 1u);
  const abap::SelectQuery& q = sys.queries[0];
  EXPECT_EQ(q.table, "DD02L");
  EXPECT_EQ(q.columns, (std::vector<std::string>{"TABNAME", "TABCLASS"}));
  EXPECT_EQ(q.orderBy, (std::vector<std::string>{"TABNAME"}));
  EXPECT_EQ(q.upTo, 5);
  ASSERT_TRUE(q.where);
  const abap::SqlCondition& w = *q.where;
  ASSERT_EQ(w.kind, K::And);
  ASSERT_EQ(w.children.size(), 3u);
  const abap::SqlCondition& orc = w.children[0];
  ASSERT_EQ(orc.kind, K::Or);
  EXPECT_EQ(orc.children[0].kind, K::Like);
  EXPECT_EQ(orc.children[0].value.text, "MA%");
  EXPECT_EQ(orc.children[1].op, "=");
  EXPECT_EQ(orc.children[1].value.text, "X'Y");
  ASSERT_EQ(w.children[1].kind, K::Not);
  EXPECT_EQ(w.children[1].children[0].op, "<>");
  EXPECT_EQ(w.children[1].children[0].value.text, "TRANSP");  // no trailing blanks
  EXPECT_EQ(w.children[2].column, "AS4LOCAL");
  EXPECT_EQ(w.children[2].value.text, "E");
}

TEST_F(Database, RowsLandInWorkAreasFieldsAndTables) {
  abap::GetdataOutcome out = RunBody(sys,
                                 "data: begin of t occurs 0, tabname(30), tabclass(8), end of t.\n"
                                 "data: a(30), b(8), n type i.\n"
                                 "select single * from dd02l where tabname = 'MAKT'.\n"
                                 "perform out tables datatab using dd02l-tabclass.\n"
                                 "select single tabname tabclass from dd02l into (a, b)\n"
                                 "  where tabclass = 'POOL'.\n"
                                 "perform out tables datatab using a.\n"
                                 "select tabname tabclass from dd02l into table t.\n"
                                 "describe table t lines n. perform out tables datatab using n.\n"
                                 "perform out tables datatab using sy-dbcnt.\n"
                                 "select * from dd02l where as4local = 'A'.\n"
                                 "  perform out tables datatab using dd02l-tabname.\n"
                                 "  perform out tables datatab using sy-dbcnt.\n"
                                 "endselect.\n"
                                 "perform out tables datatab using sy-subrc.\n"
                                 "select single * from dd02l where tabname = 'NONE'.\n"
                                 "perform out tables datatab using sy-subrc.\n"
                                 "perform out tables datatab using dd02l-tabname.\n"
                                 "select count(*) into n from dd02l where tabclass = 'TRANSP'.\n"
                                 "perform out tables datatab using n.\n",
                                 "TABLES DD02L.\n");
  ASSERT_EQ(out.status, Status::Ok) << out.message;
  EXPECT_EQ(Output(out), "TRANSP;VBAK;3;3;MARA;1;MAKT;2;VBAK;3;0;4;VBAK;2;");
  EXPECT_TRUE(sys.queries[0].single);
  EXPECT_TRUE(sys.queries[0].columns.empty());
  EXPECT_TRUE(sys.queries.back().countStar);
}

// SELECT * fills a work area by position: names do not matter, and a
// layout the stand-in cannot reproduce is a short dump that says so.
TEST_F(Database, SelectAllFillsWorkAreasByPosition) {
  sys.AddTable("ZPOS", "TRANSP", {Char("A", 3), Numc("B", 4), Int4("C")});
  sys.AddRow("ZPOS", {Txt("abc"), Txt("0042"), Int(7)});
  sys.AddTable("ZCHR", "TRANSP", {Char("A", 3), Numc("B", 4)});
  sys.AddRow("ZCHR", {Txt("abc"), Txt("0042")});
  struct Case {
    const char* name;
    const char* body;
    const char* output;  // empty: a runtime error starting with message
    const char* message;
  } cases[] = {
      {"other names, same types",
       "data: begin of w, x(3), y(4) type n, z type i, end of w.\n"
       "select single * from zpos into w.\n"
       "perform out tables datatab using w-x.\nperform out tables datatab using w-y.\n"
       "perform out tables datatab using w-z.\n",
       "abc;0042;7;", ""},
      {"names of the table in another order",
       "data: begin of w, b(4) type n, a(3), end of w.\n"
       "select single * from zchr into w.\n"
       "perform out tables datatab using w-b.\nperform out tables datatab using w-a.\n",
       "abc0;042;", ""},
      {"longer work area keeps its rest",
       "data: begin of w, x(3), y(4) type n, z type i,\n  r(2) value 'zz', end of w.\n"
       "select single * from zpos into w.\n"
       "perform out tables datatab using w-r.\n",
       "zz;", ""},
      {"characters into one field",
       "data line(10) value '##########'.\n"
       "select single * from zchr into line.\n"
       "perform out tables datatab using line.\n",
       "abc0042###;", ""},
      {"lines of a table",
       "data: begin of t occurs 0, k(2), m(5), end of t.\n"
       "select * from zchr into table t.\n"
       "loop at t.\nperform out tables datatab using t-k.\n"
       "perform out tables datatab using t-m.\nendloop.\n",
       "ab;c0042;", ""},
      {"an integer where the row has characters",
       "data: begin of w, x(3), y type i, z type i, end of w.\n"
       "select single * from zpos into w.\n",
       "", "line 4: DBIF_RSQL_INVALID_RSQL: the stand-in cannot lay a row of ZPOS into this work area: column B"},
      {"too short", "data w(5).\nselect single * from zchr into w.\n", "",
       "line 4: SAPSQL_WA_TOO_SMALL: the work area is shorter than a row of ZCHR"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    abap::GetdataOutcome out = RunBody(sys, c.body);
    if (*c.output) {
      ASSERT_EQ(out.status, Status::Ok) << out.message;
      EXPECT_EQ(Output(out), c.output);
    } else {
      EXPECT_EQ(out.status, Status::RuntimeError);
      EXPECT_EQ(out.message.rfind(c.message, 0), 0u) << out.message;
    }
  }
}

TEST_F(Database, CallFunctionPassesParametersAndMapsExceptions) {
  sys.functions["Z_ECHO"] = [](const abap::FunctionCall& call) {
    abap::FunctionResult r;
    if (call.exporting.at(0).second.text == "FAIL") {
      r.exception = "not_found";
      return r;
    }
    r.importing.emplace_back("OUT", SqlValue::OfInteger(call.tables.at(0).rows.size() + 40));
    abap::FunctionCall::TableParameter t;
    t.name = "ROWS";
    t.fields = {Char("FIELDNAME", 30), Int4("OFFSET")};
    t.rows = {{Txt("F1"), Int(0)}, {Txt("F2"), Int(7)}};
    r.tables.push_back(t);
    return r;
  };
  abap::GetdataOutcome out = RunBody(sys,
                                 "data: begin of rows occurs 0, offset type i, fieldname(30), end of rows.\n"
                                 "data: o type i, name(10) value 'GOOD'.\n"
                                 "append rows.\n"
                                 "call function 'Z_ECHO' exporting in = name importing out = o\n"
                                 "  tables rows = rows exceptions not_found = 3.\n"
                                 "perform out tables datatab using sy-subrc.\n"
                                 "perform out tables datatab using o.\n"
                                 "loop at rows. perform out tables datatab using rows-offset. endloop.\n"
                                 "name = 'FAIL'.\n"
                                 "call function 'Z_ECHO' exporting in = name exceptions not_found.\n"
                                 "perform out tables datatab using sy-subrc.\n"
                                 "call function 'Z_ECHO' exporting in = name exceptions others = 9.\n"
                                 "perform out tables datatab using sy-subrc.\n");
  ASSERT_EQ(out.status, Status::Ok) << out.message;
  EXPECT_EQ(Output(out), "0;41;0;7;1;9;");
  ASSERT_EQ(sys.calls.size(), 3u);
  EXPECT_EQ(sys.calls[0].exporting.at(0).first, "IN");
  EXPECT_EQ(sys.calls[0].tables.at(0).fields.at(0).name, "OFFSET");
  EXPECT_EQ(sys.calls[0].tables.at(0).fields.at(0).inttype, 'I');

  out = RunBody(sys, "call function 'Z_ECHO' exporting in = 'FAIL'.\n");
  EXPECT_EQ(out.status, Status::RuntimeError);
  EXPECT_NE(out.message.find("line 3: RAISE_EXCEPTION"), std::string::npos) << out.message;
}

TEST_F(Database, AuthorityKernelCallAndImport) {
  sys.allowedGroups = {"SS"};
  sys.AddTable("MARA", "TRANSP", {Char("MANDT", 3, "CLNT"), Char("MATNR", 18)});
  sys.fieldTexts["MARA-MATNR"] = "Material";
  abap::ClusterPiece piece;
  piece.fields = {Char("AMOUNT", 5), Char("NAME", 4)};
  piece.rows = {{Txt("10"), Txt("ab")}, {Txt("20"), Txt("cd")}};
  sys.clusters["PCL|XY|K1  2|PIECE"] = piece;
  abap::GetdataOutcome out = RunBody(sys,
                                 "data g(4) value 'SS'.\n"
                                 "authority-check object 'S_TABU_DIS' id 'DICBERCLS' field g\n"
                                 "  id 'ACTVT' field '03'.\n"
                                 "perform out tables datatab using sy-subrc.\n"
                                 "g = 'XX'.\n"
                                 "authority-check object 'S_TABU_DIS' id 'DICBERCLS' field g\n"
                                 "  id 'ACTVT' field '03'.\n"
                                 "perform out tables datatab using sy-subrc.\n"
                                 "call 'C_DD_READ_FIELD' id 'TYPE' field 'X' id 'TABNAME' field 'MARA'\n"
                                 "  id 'FIELDNAME' field 'MATNR' id 'LANGUAGE' field sy-langu.\n"
                                 "perform out tables datatab using dfies-fieldtext.\n"
                                 "perform out tables datatab using dfies-intlen.\n"
                                 "data: begin of key occurs 0, 0(4), 1(1), end of key.\n"
                                 "data: begin of cd occurs 0, name(4), amount(5) type n, end of cd.\n"
                                 "key-0 = 'K1'. key-1 = '2'.\n"
                                 "import piece to cd from database pcl(xy) id key.\n"
                                 "perform out tables datatab using sy-subrc.\n"
                                 "loop at cd where amount > 15.\n"
                                 "  perform out tables datatab using cd-name.\n"
                                 "endloop.\n"
                                 "data lines type i.\n"
                                 "import other to cd from database pcl(xy) id key.\n"
                                 "describe table cd lines lines.\n"
                                 "perform out tables datatab using sy-subrc.\n"
                                 "perform out tables datatab using lines.\n"
                                 "key-1 = '3'.\n"
                                 "import piece to cd from database pcl(xy) id key.\n"
                                 "describe table cd lines lines.\n"
                                 "perform out tables datatab using sy-subrc.\n"
                                 "perform out tables datatab using lines.\n",
                                 "TABLES DFIES.\n");
  ASSERT_EQ(out.status, Status::Ok) << out.message;
  // A piece the cluster lacks leaves its target and gives 0; only a key
  // without a cluster gives 4, and changes nothing either.
  EXPECT_EQ(Output(out), "0;4;Material;000018;0;cd;0;2;4;2;");
  EXPECT_EQ(sys.authorityChecks.at(0).at(0), (std::pair<std::string, std::string>{"DICBERCLS", "SS"}));
  EXPECT_EQ(sys.authorityChecks.at(0).at(1), (std::pair<std::string, std::string>{"ACTVT", "03"}));
  EXPECT_EQ(sys.importKeys.at(0), "K1  2");
}

TEST_F(Database, DictionaryChecksAtCompileTime) {
  DictField length;
  length.name = "TLEN";
  length.inttype = 's';
  length.intlen = 2;
  length.leng = 5;
  length.datatype = "INT2";
  DictField raw = Char("RAWDATA", 300, "LRAW");
  raw.inttype = 'X';
  sys.AddTable("ZLONG", "TRANSP", {Char("ID", 4), length, Char("LTEXT", 5000, "LCHR")});
  sys.AddTable("ZLRAW", "TRANSP", {Char("ID", 4), length, raw});
  struct Case {
    const char* body;
    const char* message;
  } cases[] = {
      {"data x(30).\nselect single x from nosuch into x.\n", "line 4: NOSUCH is not defined"},
      {"data x(30).\nselect single nosuch from dd02l into x.\n", "line 4: column NOSUCH is not a field of DD02L"},
      {"data x(30).\nselect single tabname from dd02l into x where nosuch = 1.\n", "line 4: column NOSUCH"},
      {"data: x(30), y(30).\nselect single tabname from dd02l into (x, y).\n", "line 4: the INTO list has 2 fields"},
      {"select * from dd02l.\nendselect.\n", "line 3: SELECT from DD02L needs INTO"},
      {"data x(30).\nselect tabname from dd02l into x.\n", "line 4: SELECT is not concluded by ENDSELECT"},
      {"data x(30).\nselect single id from zlong into x where ltext = 'a'.\n",
       "line 4: the LCHR column LTEXT cannot be used in a WHERE condition"},
      {"data x(30).\nselect single id from zlraw into x where id = 'a' and rawdata <> ''.\n",
       "line 4: the LRAW column RAWDATA cannot be used in a WHERE condition"},
      {"data x(5000).\nselect single ltext from zlong into x.\n", "line 4: the LCHR column LTEXT must be read right after TLEN"},
      {"data: begin of w, l type i, i(4), t(5000), end of w.\nselect single tlen id ltext from zlong into w.\n",
       "line 4: the LCHR column LTEXT must be read right after TLEN"},
      {"data x(30).\nselect id from zlong into x order by ltext.\nendselect.\n", "line 4: the LCHR column LTEXT cannot be sorted on"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    abap::GetdataOutcome out = RunBody(sys, c.body);
    EXPECT_EQ(out.status, Status::CompileError);
    EXPECT_EQ(out.message.rfind(c.message, 0), 0u) << out.message;
  }
}

}  // namespace
}  // namespace r3test
