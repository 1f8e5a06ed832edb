// The query program as the generators write it: the frame and the read
// forms of tables and data clusters, line by line, and the output
// description that goes with them (columns, record layouts, memo stores).
#include <gtest/gtest.h>

#include <sstream>

#include "model/memo_store.h"
#include "model/record_placement.h"
#include "program_fixtures.h"
#include "query/cluster_read_form.h"
#include "query/program_frame.h"
#include "query/read_forms.h"
#include "query_fixture.h"
#include "remote/query_refusal.h"

namespace query_test {
namespace {

// A fixture of tests/fixtures/ (a whole program, or a piece of one), as
// lines.
Lines Fixture(const std::string& relativePath) {
  std::istringstream in(r3test::FixtureText(relativePath));
  Lines lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

Lines Concat(Lines a, const Lines& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The frame and the forms of a query; the runner adds the "." line.
struct Program {
  Lines main;
  Lines forms;
  int result = -1;
  std::string error;
  Lines Whole() const { return Concat(Concat(main, forms), {"."}); }
};

Program Generate(TestQuery& query, int runNow = 1) {
  Program program;
  r3::ProgramLines mainLines, formLines;
  EXPECT_EQ(r3::BuildProgramFrame(query.View(runNow != 0), mainLines), 0);
  char errorText[255] = "";
  program.result = r3::BuildReadForms(query.View(runNow != 0), formLines, errorText);
  program.error = errorText;
  program.main = LinesOf(mainLines);
  program.forms = LinesOf(formLines);
  return program;
}

// Lines from the first one equal to `from` up to and including the first
// one equal to `to` after it.
Lines Between(const Lines& lines, const std::string& from, const std::string& to) {
  auto begin = std::find(lines.begin(), lines.end(), from);
  auto end = std::find(begin, lines.end(), to);
  if (end != lines.end()) ++end;
  return Lines(begin, end);
}

const Field kMaraFields[] = {{"MANDT", 'C', 3}, {"MATNR", 'C', 18}, {"ERSDA", 'D', 8}, {"MTART", 'C', 4}};
const Field kMaktFields[] = {{"MANDT", 'C', 3}, {"MATNR", 'C', 18}, {"SPRAS", 'C', 1}, {"MAKTX", 'C', 40}};

class ProgramTest : public ::testing::Test {
 protected:
  // The data files of derived fixtures are gone by now.
  ~ProgramTest() override { EXPECT_EQ(r3::heap_testing::LiveBlocks(), blocksBefore_) << "driver blocks leaked"; }
  long blocksBefore_ = r3::heap_testing::LiveBlocks();
};

TEST_F(ProgramTest, OneTableIsTheFixtureProgram) {
  TestDataFile mara("MARA", {std::begin(kMaraFields), std::end(kMaraFields)}, r3::kTransparentTable, true);
  mara.Use1(1, 0).Use1(3, 19);
  TestQuery query{&mara};
  AttachNewState(query);
  const char* pattern = "VELDRIX_STARTWITHM";
  r3::ValueRange range{pattern, 1, pattern, 1};
  r3::SelectionCondition condition{"MARA", "MATNR", 11, 0, 1, 1, &range};
  query.conditions.push_back(&condition);
  Program program = Generate(query);
  ASSERT_EQ(program.result, 0) << program.error;
  EXPECT_EQ(program.Whole(), Fixture("programs/query_table.abap"));

  // The output description: two columns, the record layout of list 1.
  r3::QueryState& state = *mara.handle()->queryState;
  EXPECT_EQ(state.columnCount, 2);
  EXPECT_STREQ(state.rowSet->Descriptions()[0].name, "MATNR");
  EXPECT_STREQ(state.rowSet->Descriptions()[1].name, "MTART");
  const r3::RecordLayout& layout = *mara.handle()->recordLayout;
  ASSERT_EQ(layout.list1Count, 2);
  EXPECT_EQ(layout.list2Count, 0);
  EXPECT_EQ(layout.list1[1].column, 1);
  EXPECT_EQ(layout.list1[1].fieldNumber, 4);
  EXPECT_EQ(layout.list1[1].offset, 19);
  EXPECT_EQ(layout.list1[1].size, 5);
  EXPECT_EQ(layout.list1[1].valueType, 11);
  EXPECT_EQ(mara.handle()->firstOfQuery, 1);
  EXPECT_EQ(mara.handle()->lastOfQuery, 1);
}

TEST_F(ProgramTest, FrameComponents) {
  TestDataFile t("ZT", {{"F0", 'C', 3}, {"F1", 'C', 3}, {"F2", 'I', 4}, {"F3", 'C', 3}, {"F4", 's', 2},
                        {"F5", 'C', 300}, {"F6", 'D', 8}});
  TestDataFile alias("ZT", {{"F0", 'C', 3}});
  TestDataFile tddat("TDDAT", {{"TABNAME", 'C', 30}});
  t.Use1(0).Use1(3).Use1(5).Use1(6).Use2(0);
  alias.Use1(0);
  tddat.Use1(0);
  TestQuery query{&t, &alias, &tddat};
  r3::ProgramLines lines;
  ASSERT_EQ(r3::BuildProgramFrame(query.View(), lines), 0);
  Lines frame = LinesOf(lines);
  EXPECT_EQ(Lines(frame.begin(), frame.begin() + 19),
            (Lines{"program generated.", "data: reccount(11) type n value '0'.", "TABLES: TDDAT, TFDIR.",
                   "TABLES ZT.", "data: begin of content,", "begin of 0,", "0 like ZT-F0,", "1 like ZT-F3,",
                   "2a like ZT-F4,", "2 like ZT-F5,", "3 like ZT-F6,", "4 like ZT-F0,", "end of 0,",
                   "begin of 1,", "0 like ZT-F0,", "end of 1,", "begin of 2,", "0 like TDDAT-TABNAME,",
                   "end of 2,"}));
  EXPECT_EQ(Lines(frame.begin() + 19, frame.begin() + 22),
            (Lines{"end of content.", "FORM getdata tables datatab structure zqdtab1024.",
                   "perform get_0 tables datatab."}));
  EXPECT_EQ(Lines(frame.begin() + 22, frame.end()), Fixture("program_pieces/query_frame_end.abap"));
}

TEST_F(ProgramTest, GetdataStartsWithTheFirstDataFile) {
  // Even when the first link starts at data file 1, getdata performs get_0:
  // the forms nest in query order.
  TestDataFile a("MARA", {std::begin(kMaraFields), std::end(kMaraFields)});
  TestDataFile b("MAKT", {std::begin(kMaktFields), std::end(kMaktFields)});
  TestDataFile c("MARC", {{"MATNR", 'C', 18}});
  a.Use1(1);
  b.Use1(1);
  c.Use1(0);
  r3::TableLink link = MakeLink(b, c, {{1, 0}});
  TestQuery query{&a, &b, &c};
  query.links.push_back(&link);
  r3::ProgramLines lines;
  ASSERT_EQ(r3::BuildProgramFrame(query.View(), lines), 0);
  Lines frame = LinesOf(lines);
  EXPECT_NE(std::find(frame.begin(), frame.end(), "perform get_0 tables datatab."), frame.end());
}

TEST_F(ProgramTest, ClusterComponents) {
  TestDataFile cluster("CL RESULTS", {{"K1", 'C', 10}, {"K2", 'C', 3}, {"F", 'P', 8}, {"LTXT", 'C', 400}});
  cluster.MakeCluster("PCL2", "RD", "RESULT", 'S', "ZREF", "", 2);
  cluster.Use1(0).Use1(1).Use1(2).Use1(3);
  TestQuery query{&cluster};
  r3::ProgramLines lines;
  ASSERT_EQ(r3::BuildProgramFrame(query.View(), lines), 0);
  Lines frame = LinesOf(lines);
  EXPECT_EQ(Lines(frame.begin() + 3, frame.begin() + 12),
            (Lines{"TABLES PCL2.", "data: begin of content,", "begin of 0,", "0(10) type C,", "1(3) type C,",
                   " 2 like ZREF-F,", "3a type i,", " 3 like ZREF-LTXT,", "end of 0,"}));
  // A single-field piece without a reference table: typed like its field.
  cluster.handle()->cluster->pieceClass[0] = 'B';
  cluster.handle()->cluster->refTable[0] = '\0';
  cluster.field(3).usedInRecord1 = 0;
  ASSERT_EQ(r3::BuildProgramFrame(query.View(), lines), 0);
  frame = LinesOf(lines);
  EXPECT_EQ(frame[8], "2(8) type P,");
}

class TwoTablesTest : public ProgramTest {
 protected:
  TestDataFile mara{"MARA", {std::begin(kMaraFields), std::end(kMaraFields)}, r3::kTransparentTable, true};
  TestDataFile makt{"MAKT", {std::begin(kMaktFields), std::end(kMaktFields)}, r3::kTransparentTable, true};
  TestQuery query{&mara, &makt};
  void SetUp() override {
    mara.Use1(1).Use1(3);
    makt.Use1(3);
    AttachNewState(query);
  }
};

TEST_F(TwoTablesTest, EqualLink) {
  r3::TableLink link = MakeLink(mara, makt, {{1, 1}});
  query.links.push_back(&link);
  Program program = Generate(query);
  ASSERT_EQ(program.result, 0) << program.error;
  EXPECT_EQ(Between(program.forms, "form get_0 tables datatab structure zqdtab1024.", "endform."),
            (Lines{"form get_0 tables datatab structure zqdtab1024.",
                   "statics: temptab like content-0 occurs 0 with header line.", "data requery type i value 1.",
                   "statics recordsfound type i value 0.", "clear content.", "if requery eq 1.", "select", "MATNR",
                   "MTART", "from MARA", "into table temptab", ".", "if sy-subrc eq 0.", "recordsfound = 1.",
                   "else.", "recordsfound = 0.", "endif.", "endif.", "loop at temptab.", "content-0 = temptab.",
                   "perform get_1 tables datatab.", "endloop.", "endform."}));
  EXPECT_EQ(Between(program.forms, "form get_1 tables datatab structure zqdtab1024.", "endform."),
            (Lines{"form get_1 tables datatab structure zqdtab1024.",
                   "statics: temptab like content-1 occurs 0 with header line.", "data requery type i value 1.",
                   "statics recordsfound type i value 0.", "data: begin of linkFields,", "0 like content-0-0,",
                   "end of linkFields.", "statics lastLink like linkFields.", "statics linksread type i value 0.",
                   "linkFields-0 = content-0-0.", "if linkFields EQ lastLink and linksread eq 1.", "requery = 0.",
                   "else.", "lastLink = linkFields.", "linksread = 1.", "requery = 1.", "endif.",
                   "if requery eq 1.", "select", "MAKTX", "from MAKT", "into table temptab", "where",
                   "MATNR = content-0-0", ".", "if sy-subrc eq 0.", "recordsfound = 1.", "else.",
                   "recordsfound = 0.", "endif.", "endif.", "loop at temptab.", "content-1 = temptab.",
                   "perform processstruct tables datatab using content.", "endloop.", "endform."}));
  EXPECT_EQ(mara.handle()->firstOfQuery, 1);
  EXPECT_EQ(mara.handle()->lastOfQuery, 0);
  EXPECT_EQ(makt.handle()->firstOfQuery, 0);
  EXPECT_EQ(makt.handle()->lastOfQuery, 1);
  // Columns are numbered across the data files.
  EXPECT_EQ(makt.handle()->recordLayout->list1[0].column, 2);
}

TEST_F(TwoTablesTest, LeftOuterLink) {
  r3::TableLink link = MakeLink(mara, makt, {{1, 1}}, r3::kLeftOuterJoin);
  query.links.push_back(&link);
  Program program = Generate(query);
  ASSERT_EQ(program.result, 0) << program.error;
  Lines form1 = Between(program.forms, "form get_1 tables datatab structure zqdtab1024.", "endform.");
  EXPECT_EQ(Lines(form1.end() - 12, form1.end()),
            (Lines{"endif.", "endif.", "if recordsfound eq 0.", "clear content-1.",
                   "perform processstruct tables datatab using content.", "exit.", "endif.", "loop at temptab.",
                   "content-1 = temptab.", "perform processstruct tables datatab using content.", "endloop.",
                   "endform."}));
}

TEST_F(TwoTablesTest, ADataFileThatDeliversNoField) {
  // Its part of content and its select hold its first field, which is a
  // column of the query row that no record buffer receives.
  makt.info()->fields[3].usedInRecord1 = 0;
  r3::TableLink link = MakeLink(mara, makt, {{1, 1}}, r3::kLeftOuterJoin);
  query.links.push_back(&link);
  Program program = Generate(query);
  ASSERT_EQ(program.result, 0) << program.error;
  EXPECT_EQ(Between(program.main, "begin of 1,", "end of 1,"), (Lines{"begin of 1,", "0 like MAKT-MANDT,", "end of 1,"}));
  Lines form1 = Between(program.forms, "form get_1 tables datatab structure zqdtab1024.", "endform.");
  EXPECT_EQ(form1[1], "statics: temptab like content-1 occurs 0 with header line.");
  EXPECT_EQ(Between(form1, "select", "into table temptab"), (Lines{"select", "MANDT", "from MAKT", "into table temptab"}));
  EXPECT_EQ(Lines(form1.end() - 11, form1.end()),
            (Lines{"endif.", "if recordsfound eq 0.", "clear content-1.",
                   "perform processstruct tables datatab using content.", "exit.", "endif.", "loop at temptab.",
                   "content-1 = temptab.", "perform processstruct tables datatab using content.", "endloop.",
                   "endform."}));
  const r3::QueryState& state = *mara.handle()->queryState;
  ASSERT_EQ(state.columnCount, 3);
  EXPECT_STREQ(state.rowSet->Descriptions()[2].name, "MANDT");
  EXPECT_EQ(state.memoStores[2], nullptr);
  EXPECT_EQ(makt.handle()->recordLayout->list1Count, 0);
  EXPECT_EQ(makt.handle()->recordLayout->list2Count, 0);

  // A query whose only data file delivers no field.
  mara.info()->fields[1].usedInRecord1 = 0;
  mara.info()->fields[3].usedInRecord1 = 0;
  TestQuery alone{&mara};
  AttachNewState(alone);
  program = Generate(alone);
  ASSERT_EQ(program.result, 0) << program.error;
  EXPECT_EQ(Between(program.main, "data: begin of content,", "end of content."),
            (Lines{"data: begin of content,", "begin of 0,", "0 like MARA-MANDT,", "end of 0,", "end of content."}));
  EXPECT_EQ(mara.handle()->queryState->columnCount, 1);
}

TEST_F(TwoTablesTest, OperatorsPairsAndSelectionBeforeLinks) {
  // Two pairs, the first on the client field (left out); a comparison join.
  r3::TableLink link = MakeLink(mara, makt, {{0, 0}, {1, 1}, {3, 3}}, r3::kGreaterJoin);
  mara.Use1(0);
  query.links.push_back(&link);
  const char* value = "E";
  r3::ValueRange range{value, 1, value, 1};
  r3::SelectionCondition condition{"MAKT", "SPRAS", 11, 0, 1, 1, &range};
  query.conditions.push_back(&condition);
  Program program = Generate(query);
  ASSERT_EQ(program.result, 0) << program.error;
  EXPECT_EQ(Between(program.forms, "from MAKT", "."),
            (Lines{"from MAKT", "into table temptab", "where", "SPRAS", " = ", "'E'", "AND", "MATNR < content-0-1",
                   "AND", "MAKTX < content-0-2", "."}));
  struct Case {
    std::uint16_t joinType;
    const char* line;
  };
  for (const Case& c : {Case{r3::kEqualJoin, "MATNR = content-0-1"}, Case{5, "MATNR = content-0-1"},
                        Case{r3::kLessJoin, "MATNR > content-0-1"}, Case{r3::kGreaterOrEqualJoin, "MATNR <= content-0-1"},
                        Case{r3::kLessOrEqualJoin, "MATNR >= content-0-1"},
                        Case{r3::kNotEqualJoin, "MATNR NE content-0-1"}}) {
    SCOPED_TRACE(c.joinType);
    link.joinType = c.joinType;
    link.pairCount = 2;
    program = Generate(query);
    EXPECT_EQ(Between(program.forms, "AND", "."), (Lines{"AND", c.line, "."}));
  }
}

TEST_F(TwoTablesTest, KeptForLookups) {
  mara.handle()->linkField = 1;
  makt.handle()->linkField = 1;
  Program program = Generate(query, 0);
  ASSERT_EQ(program.result, 0) << program.error;
  EXPECT_EQ(Between(program.forms, "from MAKT", "."),
            (Lines{"from MAKT", "into table temptab", "where", "MATNR = ", "***VALFLAG\tVALFLAG***", "."}));
}

TEST_F(ProgramTest, LongFieldsAndMemoStores) {
  TestDataFile t("ZLONG", {{"ID", 'N', 4}, {"LEN", 's', 2}, {"TXT", 'C', 300}, {"X", 'C', 2}});
  t.Use1(0).Use1(2).Use1(3).Use2(2);
  TestQuery query{&t};
  r3::QueryState* state = AttachNewState(query);
  Program program = Generate(query);
  ASSERT_EQ(program.result, 0) << program.error;
  EXPECT_EQ(Between(program.forms, "select", "from ZLONG"),
            (Lines{"select", "ID", "LEN", "TXT", "X", "LEN", "TXT", "from ZLONG"}));
  ASSERT_EQ(state->columnCount, 4) << "the length field is not a column";
  EXPECT_EQ(state->memoStores[0], nullptr);
  ASSERT_NE(state->memoStores[1], nullptr) << "the memo column of record 1 has a store";
  EXPECT_TRUE(state->memoStores[1]->HasFile());
  EXPECT_EQ(state->memoStores[2], nullptr);
  EXPECT_EQ(state->memoStores[3], nullptr) << "no store for record 2";
  EXPECT_EQ(t.handle()->recordLayout->list2[0].size, 302);
  // The layout is sized from the flags, whatever the counts say.
  t.info()->record1FieldCount = 1;
  t.info()->record2FieldCount = 0;
  AttachNewState(query);
  program = Generate(query);
  ASSERT_EQ(program.result, 0) << program.error;
  EXPECT_EQ(t.handle()->recordLayout->list1Count, 3);
  EXPECT_EQ(t.handle()->recordLayout->list2Count, 1);
  EXPECT_EQ(r3::FindContentPosition(t.handle()->recordLayout, 2), 1);
}

TEST(FindContentPosition, ListsInOrder) {
  r3::RecordLayout* layout = r3::MakeRecordLayout(2, 2);
  ASSERT_NE(layout, nullptr);
  layout->list1[0].fieldNumber = 4;
  layout->list1[1].fieldNumber = 6;
  layout->list2[0].fieldNumber = 4;
  layout->list2[1].fieldNumber = 8;
  EXPECT_EQ(r3::FindContentPosition(layout, 3), 0);
  EXPECT_EQ(r3::FindContentPosition(layout, 5), 1);
  EXPECT_EQ(r3::FindContentPosition(layout, 7), 3);
  EXPECT_EQ(r3::FindContentPosition(layout, 4), -1);
  EXPECT_EQ(r3::FindContentPosition(nullptr, 3), -1);
  r3::HeapDelete(layout);
}

TEST(ProgramLines, CutMoveAndClear) {
  r3::ProgramLines a, b;
  a.Append(std::string(80, 'x').c_str());
  a.Append("");
  b.Append("one");
  b.Append("two");
  a.MoveFrom(b);
  EXPECT_EQ(LinesOf(a), (Lines{std::string(72, 'x'), "", "one", "two"}));
  EXPECT_TRUE(b.Empty());
  a.Clear();
  EXPECT_TRUE(a.Empty());
}

TEST(ProgramLines, BrokenAtBlanksWithoutCuttingAWord) {
  const std::string name(61, 'N');  // TABLE-FIELD of 30 characters each
  struct Case {
    std::string text;
    Lines lines;
  };
  const Case cases[] = {
      {"0 like " + name + ",", {"0 like " + name + ","}},
      {"1000 like " + name + ",", {"1000 like " + name + ","}},  // 72 characters: one line
      {"1000a like " + name + ",", {"1000a like", name + ","}},
      {" field1 like " + name + ",", {" field1 like", name + ","}},
      {std::string(72, 'a') + " b", {std::string(72, 'a'), "b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    r3::ProgramLines lines;
    lines.AppendBroken(c.text.c_str());
    EXPECT_EQ(LinesOf(lines), c.lines);
  }
  r3::ProgramLines lines;
  EXPECT_THROW(lines.AppendBroken(("x " + std::string(73, 'w')).c_str()), r3::QueryRefused)
      << "a word longer than a line";
}

// Data clusters.
class ClusterFormTest : public ProgramTest {
 protected:
  TestDataFile cluster{"CL RESULTS", {{"KEY", 'C', 12}, {"NAME", 'C', 10}, {"AMOUNT", 'P', 8}}};
  TestQuery query{&cluster};
  void SetUp() override {
    cluster.MakeCluster("DBTAB", "XY", "PIECE", 'T', "REFSTRUC", "", 1);
    cluster.Use1(0).Use1(2);
    AttachNewState(query);
  }
};

TEST_F(ClusterFormTest, TablePieceIsTheFixtureProgram) {
  const char* key = "K2";
  const char* five = "5";
  r3::ValueRange keyRange{key, 1, key, 1};
  r3::ValueRange above{five, 0, nullptr, 0};
  r3::SelectionCondition onKey{"CL RESULTS", "KEY", 11, 0, 1, 1, &keyRange};
  r3::SelectionCondition onAmount{"CL RESULTS", "AMOUNT", 11, 0, 1, 1, &above};
  query.conditions = {&onKey, &onAmount};
  Program program = Generate(query);
  ASSERT_EQ(program.result, 0) << program.error;
  EXPECT_EQ(program.Whole(), Fixture("programs/query_cluster.abap"));
}

TEST_F(ProgramTest, LongFieldOfAClusterIsTheFixtureProgram) {
  // A single-field piece whose field is long: the frame gives it a length
  // component, filled with the value's length.
  TestDataFile notes("CL NOTES", {{"KEY", 'C', 12}, {"NOTES", 'C', 600}});
  notes.MakeCluster("DBTAB", "XY", "PIECE", 'B', "", "", 1);
  notes.Use1(0).Use1(1);
  TestQuery query{&notes};
  AttachNewState(query);
  Program program = Generate(query);
  ASSERT_EQ(program.result, 0) << program.error;
  EXPECT_EQ(program.Whole(), Fixture("programs/query_cluster_long.abap"));
}

TEST_F(ClusterFormTest, StructurePieceAndDataCondition) {
  cluster.handle()->cluster->pieceClass[0] = 'S';
  const char* five = "5";
  r3::ValueRange equal{five, 1, five, 1};
  r3::SelectionCondition onAmount{"CL RESULTS", "AMOUNT", 11, 0, 1, 1, &equal};
  query.conditions = {&onAmount};
  Program program = Generate(query);
  ASSERT_EQ(program.result, 0) << program.error;
  EXPECT_EQ(Between(program.forms, "data: begin of clustdata", "data: end of clustdata."),
            (Lines{"data: begin of clustdata", ".", " include structure REFSTRUC.", "data: end of clustdata."}));
  EXPECT_EQ(Between(program.forms, "loop at clustkey", "describe table temptab lines recordsfound."),
            (Lines{"loop at clustkey", ".", "clear clustdata.", "IMPORT", "PIECE", "TO CLUSTDATA",
                   "FROM DATABASE DBTAB(XY)", "ID CLUSTKEY.", "if sy-subrc <> 0. continue. endif.", "if not (",
                   "clustdata-AMOUNT", " = ", "'5'", ") . continue. endif.", ".", "temptab-0 = clustkey-0.",
                   "temptab-1 = clustdata-AMOUNT.", "append temptab.", "endloop.",
                   "describe table temptab lines recordsfound."}));
}

TEST_F(ClusterFormTest, LookupPlaceholderInTheModeOfTheField) {
  cluster.handle()->linkField = 0;
  Program program = Generate(query, 0);
  ASSERT_EQ(program.result, 0) << program.error;
  EXPECT_EQ(Between(program.forms, "loop at clustkey", ") ."),
            (Lines{"loop at clustkey", "WHERE (", "0 = ", "***VALFLAG\tVALFLAG***", ") ."}));
  cluster.handle()->linkField = 2;
  program = Generate(query, 0);
  EXPECT_EQ(Between(program.forms, "loop at clustkey", "."), (Lines{"loop at clustkey", "."}));
  EXPECT_EQ(Between(program.forms, "loop at clustdata", "."),
            (Lines{"loop at clustdata", "where", "AMOUNT = ", "***VALFLAG\tVALFLAG***", "."}));
}

TEST_F(ClusterFormTest, DeliveringNoField) {
  // Its first key field fills its part of content, as a column that no
  // record buffer receives.
  cluster.field(0).usedInRecord1 = 0;
  cluster.field(2).usedInRecord1 = 0;
  Program program = Generate(query);
  ASSERT_EQ(program.result, 0) << program.error;
  EXPECT_EQ(Between(program.main, "begin of 0,", "end of 0,"), (Lines{"begin of 0,", "0(12) type C,", "end of 0,"}));
  EXPECT_EQ(Between(program.forms, "loop at clustdata", "append temptab."),
            (Lines{"loop at clustdata", ".", "temptab-0 = clustkey-0.", "append temptab."}));
  EXPECT_EQ(cluster.handle()->queryState->columnCount, 1);
  EXPECT_EQ(cluster.handle()->recordLayout->list1Count, 0);
}

TEST_F(ProgramTest, LeftOuterLinkIntoAClusterAndItsMemoColumn) {
  TestDataFile head("ZHEAD", {{"KEY", 'C', 12}});
  TestDataFile cluster("CL RESULTS", {{"KEY", 'C', 12}, {"NOTE", 'C', 500}, {"AMOUNT", 'P', 8}});
  cluster.MakeCluster("DBTAB", "XY", "PIECE", 'S', "REFSTRUC", "", 1);
  head.Use1(0);
  cluster.Use1(1).Use2(2);
  r3::TableLink link = MakeLink(head, cluster, {{0, 0}}, r3::kLeftOuterJoin);
  TestQuery query{&head, &cluster};
  query.links.push_back(&link);
  r3::QueryState* state = AttachNewState(query);
  Program program = Generate(query);
  ASSERT_EQ(program.result, 0) << program.error;
  EXPECT_EQ(Between(program.forms, "loop at clustkey", ") ."),
            (Lines{"loop at clustkey", "WHERE (", "0 = content-0-0", ") ."}));
  EXPECT_EQ(Between(program.forms, "temptab-0a = strlen( clustdata-NOTE ).", "temptab-1 = clustdata-AMOUNT."),
            (Lines{"temptab-0a = strlen( clustdata-NOTE ).", "temptab-0 = clustdata-NOTE.",
                   "temptab-1 = clustdata-AMOUNT."}));
  Lines form1 = Between(program.forms, "form get_1 tables datatab structure zqdtab1024.", "endform.");
  EXPECT_EQ(Lines(form1.end() - 9, form1.end()),
            (Lines{"loop at temptab.", "content-1 = temptab.", "perform processstruct tables datatab using content.",
                   "endloop.", "if recordsfound eq 0.", "clear content-1.",
                   "perform processstruct tables datatab using content.", "endif.", "endform."}));
  ASSERT_EQ(state->columnCount, 3);
  EXPECT_NE(state->memoStores[1], nullptr) << "the memo column of the cluster, column 1";
  EXPECT_EQ(state->memoStores[2], nullptr);
}

}  // namespace
}  // namespace query_test
