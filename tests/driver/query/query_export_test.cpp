// The query export without a server: the query text, the checks that refuse
// a query before anything is built, a query kept for lookups, the
// single-cluster-field case, the release of replaced query states, and out
// of memory at every allocation.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "interface/exports.h"
#include "interface/index_records.h"
#include "model/memo_store.h"
#include "model/record_placement.h"
#include "query_fixture.h"

namespace query_test {
namespace {

class QueryExportTest : public ::testing::Test {
 protected:
  ~QueryExportTest() override {
    r3::heap_testing::FailAllocation(0);
    EXPECT_EQ(r3::heap_testing::LiveBlocks(), blocksBefore_) << "driver blocks leaked";
  }
  long blocksBefore_ = r3::heap_testing::LiveBlocks();
};

TEST_F(QueryExportTest, QueryTextAndItsFree) {
  r3::SqlTextRecord text;
  std::memset(&text, 0x5A, sizeof text);
  ASSERT_EQ(SQLBuildAndExecSQLQueryVer20(nullptr, {}, nullptr, nullptr, {}, {}, {}, nullptr, 0, nullptr, 0,
                                         nullptr, 0, 1, 1, {}, &text, nullptr),
            0);
  // The record is packed: its pointers are read by value.
  auto texts = [&text] {
    return std::vector<std::string>{text.text0 ? text.text0 : "(null)",   text.text4 ? text.text4 : "(null)",
                                    text.text10 ? text.text10 : "(null)", text.text14 ? text.text14 : "(null)",
                                    text.text18 ? text.text18 : "(null)", text.text22 ? text.text22 : "(null)",
                                    text.text26 ? text.text26 : "(null)", text.text30 ? text.text30 : "(null)"};
  };
  EXPECT_EQ(texts(), (std::vector<std::string>{"Show SQL ", "Query", " not ", "available.", "WHERE\r\n", "(null)",
                                                "ORDER BY\r\n", "(null)"}));
  std::uint16_t word8 = text.word8;
  EXPECT_EQ(word8, 0);
  EXPECT_EQ(SQLFreeSQLQueryVer110(&text, {}), 0);
  EXPECT_EQ(texts(), std::vector<std::string>(8, "(null)"));
  EXPECT_EQ(SQLFreeSQLQueryVer110(&text, {}), 0) << "a record of null texts";
  for (long n = 1; n <= 6; ++n) {
    SCOPED_TRACE(n);
    r3::heap_testing::FailAllocation(n);
    EXPECT_EQ(SQLBuildAndExecSQLQueryVer20(nullptr, {}, nullptr, nullptr, {}, {}, {}, nullptr, 0, nullptr, 0,
                                           nullptr, 0, 1, 1, {}, &text, nullptr),
              2);
    EXPECT_EQ(texts(), std::vector<std::string>(8, "(null)"));
  }
}

// Two tables on the demo's material master, kept for lookups by an index.
struct KeptQuery {
  TestDataFile mara{"MARA",
                    {{"MANDT", 'C', 3}, {"MATNR", 'C', 18}, {"MTART", 'C', 4}, {"LEN", 's', 2}, {"NOTE", 'C', 400}},
                    r3::kTransparentTable,
                    true};
  TestDataFile makt{"MAKT", {{"MANDT", 'C', 3}, {"MATNR", 'C', 18}, {"MAKTX", 'C', 40}}, r3::kTransparentTable, true};
  TestQuery query{&mara, &makt};
  r3::TableLink link = MakeLink(mara, makt, {{1, 1}});
  std::uint16_t keys[3] = {1, 2, 0};
  r3::IndexInfo indexes[3] = {};
  r3::IndexChoice maraChoice{3, indexes, 2, 1, 0};   // chosen: index 0, field 1
  r3::IndexChoice maktChoice{3, indexes, 1, 0, 2};   // default: index 1, field 2
  std::vector<r3::IndexChoice*> choices{&maraChoice, &maktChoice};
  char errorText[255] = "";

  KeptQuery() {
    for (int i = 0; i < 3; ++i) {
      indexes[i].keyCount = 1;
      indexes[i].keyFields = &keys[i];
    }
    mara.Use1(1).Use1(4).Use2(2);
    makt.Use1(2);
    query.links.push_back(&link);
  }

  int Run(int runNow = 0) {
    errorText[0] = '\0';
    return SQLBuildAndExecSQLQueryVer20(nullptr, {}, query.dataFiles.data(), query.infos.data(), {}, {}, {},
                                        choices.data(), query.count(), query.conditions.data(),
                                        query.conditionCount(), query.links.data(), query.linkCount(), runNow, 0,
                                        {}, nullptr, errorText);
  }
};

class KeptQueryTest : public QueryExportTest {
 protected:
  KeptQuery q;
};

TEST_F(KeptQueryTest, KeepsTheWholeProgramOnTheFirstDataFile) {
  ASSERT_EQ(q.Run(), 0) << q.errorText;
  EXPECT_EQ(q.mara.handle()->linkField, 1);
  EXPECT_EQ(q.makt.handle()->linkField, 2);
  ASSERT_NE(q.mara.handle()->savedProgram, nullptr);
  EXPECT_EQ(q.makt.handle()->savedProgram, nullptr);
  Lines program = LinesOf(*q.mara.handle()->savedProgram);
  EXPECT_EQ(program.front(), "program generated.");
  EXPECT_EQ(program.back(), "endform.");
  EXPECT_EQ(std::count(program.begin(), program.end(), "***VALFLAG\tVALFLAG***"), 2);
  EXPECT_NE(std::find(program.begin(), program.end(), "MAKTX = "), program.end());
  r3::QueryState* state = q.mara.handle()->queryState;
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(q.makt.handle()->queryState, state);
  EXPECT_EQ(state->outputTable, ITAB_NULL) << "nothing was run";
  EXPECT_EQ(state->columnCount, 4);
  EXPECT_EQ(state->rowSet->ColumnCount(), 4);
  EXPECT_EQ(state->rowSet->opened, 1u);
  ASSERT_NE(state->memoStores[1], nullptr);
}

TEST_F(KeptQueryTest, ARepeatedQueryReleasesTheStateItReplaces) {
  ASSERT_EQ(q.Run(), 0) << q.errorText;
  std::string memoFile = q.mara.handle()->queryState->memoStores[1]->Path();
  ASSERT_EQ(access(memoFile.c_str(), F_OK), 0);
  ASSERT_EQ(q.Run(), 0) << q.errorText;
  EXPECT_NE(access(memoFile.c_str(), F_OK), 0) << "the replaced state's memo file is gone";
  // A query on MAKT alone: MARA still holds the previous state.
  TestQuery alone{&q.makt};
  r3::IndexChoice* one[] = {&q.maktChoice};
  r3::QueryState* shared = q.mara.handle()->queryState;
  ASSERT_EQ(SQLBuildAndExecSQLQueryVer20(nullptr, {}, alone.dataFiles.data(), alone.infos.data(), {}, {}, {}, one,
                                         1, nullptr, 0, nullptr, 0, 0, 0, {}, nullptr, q.errorText),
            0)
      << q.errorText;
  EXPECT_EQ(q.mara.handle()->queryState, shared);
  EXPECT_NE(q.makt.handle()->queryState, shared);
}

TEST_F(QueryExportTest, RefusedQueriesBuildNothing) {
  struct Case {
    const char* name;
    void (*spoil)(KeptQuery&);
  };
  const Case cases[] = {
      {"a field name other than the data file's", [](KeptQuery& k) { k.mara.field(2).name[0] = 'X'; }},
      {"a field list longer than the data file's", [](KeptQuery& k) { ++k.mara.info()->fieldCount; }},
      {"a value type that changed", [](KeptQuery& k) { k.mara.field(2).valueType = 4; }},
      {"a value size that changed", [](KeptQuery& k) { k.mara.field(2).valueSize = 200; }},
      {"a display length that changed", [](KeptQuery& k) { k.mara.field(2).displayLength = 300; }},
      {"a link field outside the source", [](KeptQuery& k) { k.link.fromFields[0] = 9; }},
      {"a link field outside the target", [](KeptQuery& k) { k.link.toFields[0] = 3; }},
      {"more than ten pairs", [](KeptQuery& k) { k.link.pairCount = 11; }},
      {"an unknown join type", [](KeptQuery& k) { k.link.joinType = 12; }},
      {"a link field the source does not deliver", [](KeptQuery& k) { k.link.fromFields[0] = 0; }},
      {"a link from a table not in the query", [](KeptQuery& k) { k.link.from = nullptr; }},
      {"a link against the query order", [](KeptQuery& k) { std::swap(k.link.from, k.link.to); }},
      {"a link of a table to itself", [](KeptQuery& k) { k.link.to = k.link.from; }},
      {"a missing link", [](KeptQuery& k) { k.query.links[0] = nullptr; }},
      {"an index outside the choice", [](KeptQuery& k) { k.maktChoice.defaultIndex = 3; }},
      {"an index whose key field is outside", [](KeptQuery& k) { k.keys[1] = 7; }},
      {"a missing index choice", [](KeptQuery& k) { k.choices[1] = nullptr; }},
      {"a table twice", [](KeptQuery& k) { k.query.dataFiles[1] = k.query.dataFiles[0]; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KeptQuery fresh;
    c.spoil(fresh);
    EXPECT_EQ(fresh.Run(), 1);
    EXPECT_NE(fresh.errorText[0], '\0');
    EXPECT_EQ(fresh.mara.handle()->queryState, nullptr);
    EXPECT_EQ(fresh.mara.handle()->savedProgram, nullptr);
  }
}

TEST_F(QueryExportTest, RefusedTablesAndClusters) {
  struct Case {
    const char* name;
    void (*spoil)(TestDataFile&);
  };
  const Case cases[] = {
      {"a long table field without a field before it",
       [](TestDataFile& f) { f.handle()->tableClass = r3::kTransparentTable; f.field(2).usedInRecord1 = 0; f.Use1(0); }},
      {"a cluster table name that is not a dictionary name",
       [](TestDataFile& f) { std::strcpy(f.handle()->cluster->dbName, "PCL2 WHERE"); }},
      {"an area id with a quote", [](TestDataFile& f) { std::strcpy(f.handle()->cluster->areaId, "X'"); }},
      {"an area id with a parenthesis", [](TestDataFile& f) { std::strcpy(f.handle()->cluster->areaId, "X)"); }},
      {"a piece name that is not a name", [](TestDataFile& f) { std::strcpy(f.handle()->cluster->pieceName, "A. B"); }},
      {"a reference table that is not a name",
       [](TestDataFile& f) { std::strcpy(f.handle()->cluster->refTable, "ZREF-X"); }},
      {"a key count beyond the fields", [](TestDataFile& f) { f.handle()->cluster->keyCount = 9; }},
      {"no field delivered and only a long one to read in its place",
       [](TestDataFile& f) { f.field(2).usedInRecord1 = 0; f.info()->fieldCount = 1; }},
      {"no field delivered and the field read in its place is not a name",
       [](TestDataFile& f) {
         f.handle()->tableClass = r3::kTransparentTable;
         f.field(2).usedInRecord1 = 0;
         f.field(1).name[1] = f.handle()->rowSet->Descriptions()[1].name[1] = '.';
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestDataFile file("CL RESULTS", {{"LTXT", 'C', 300}, {"KEY", 'C', 12}, {"AMOUNT", 'P', 8}});
    file.MakeCluster("PCL2", "RD", "RESULT", 'S', "ZREF", "", 0);
    file.Use1(2);
    c.spoil(file);
    TestQuery query{&file};
    char errorText[255] = "";
    EXPECT_EQ(SQLBuildAndExecSQLQueryVer20(nullptr, {}, query.dataFiles.data(), query.infos.data(), {}, {}, {},
                                           nullptr, 1, nullptr, 0, nullptr, 0, 1, 0, {}, nullptr, errorText),
              1);
    EXPECT_NE(errorText[0], '\0');
  }
}

// Points TMPDIR at a folder that does not exist while it lives.
class NoTemporaryFolder {
 public:
  NoTemporaryFolder() {
    if (const char* old = std::getenv("TMPDIR")) saved_ = old;
    char pattern[] = "/tmp/r3query_XXXXXX";
    EXPECT_NE(mkdtemp(pattern), nullptr);
    parent_ = pattern;
    setenv("TMPDIR", missing().c_str(), 1);
  }
  ~NoTemporaryFolder() {
    if (saved_.empty()) {
      unsetenv("TMPDIR");
    } else {
      setenv("TMPDIR", saved_.c_str(), 1);
    }
    rmdir(parent_.c_str());
  }
  NoTemporaryFolder(const NoTemporaryFolder&) = delete;
  NoTemporaryFolder& operator=(const NoTemporaryFolder&) = delete;
  std::string missing() const { return parent_ + "/missing"; }

 private:
  std::string parent_;
  std::string saved_;
};

TEST_F(QueryExportTest, LongTextsWithoutAMemoFileRefuseTheQuery) {
  const NoTemporaryFolder folder;
  for (bool cluster : {false, true}) {
    SCOPED_TRACE(cluster ? "a data cluster" : "a table");
    TestDataFile file(cluster ? "CL RESULTS" : "ZNOTES", {{"KEY", 'C', 12}, {"LTXT", 'C', 300}});
    if (cluster) file.MakeCluster("PCL2", "RD", "RESULT", 'S', "ZREF", "", 1);
    file.Use1(0).Use1(1);
    TestQuery query{&file};
    std::uint16_t key = 0;
    r3::IndexInfo index{};
    index.keyCount = 1;
    index.keyFields = &key;
    r3::IndexChoice choice{1, &index, 0, 0, 0};
    r3::IndexChoice* choices[] = {&choice};
    char errorText[255] = "";
    EXPECT_EQ(SQLBuildAndExecSQLQueryVer20(nullptr, {}, query.dataFiles.data(), query.infos.data(), {}, {}, {},
                                           choices, 1, nullptr, 0, nullptr, 0, 0, 0, {}, nullptr, errorText),
              1);
    EXPECT_EQ(std::string(errorText), "Cannot create a memo file for long texts in " + folder.missing() + "/.");
    EXPECT_EQ(file.handle()->queryState, nullptr) << "nothing is kept";
    EXPECT_EQ(file.handle()->savedProgram, nullptr);
  }
}

TEST_F(KeptQueryTest, OutOfMemoryAtEveryAllocation) {
  ASSERT_EQ(q.Run(), 0);  // the columns of the data files' row sets are loaded now
  long n = 1;
  for (;; ++n) {
    SCOPED_TRACE(n);
    r3::heap_testing::FailAllocation(n);
    int result = q.Run();
    bool fired = r3::heap_testing::FaultFired();
    r3::heap_testing::FailAllocation(0);
    if (!fired) {
      EXPECT_EQ(result, 0);
      break;
    }
    if (result == 0) {
      // Only the memo store's file may be missing: the store then has none.
      EXPECT_FALSE(q.mara.handle()->queryState->memoStores[1]->HasFile());
      continue;
    }
    EXPECT_EQ(result, 2);
    EXPECT_EQ(q.mara.handle()->queryState, nullptr) << "nothing is kept";
    EXPECT_EQ(q.makt.handle()->queryState, nullptr);
    ASSERT_LT(n, 500);
  }
  EXPECT_GT(n, 20);
}

}  // namespace
}  // namespace query_test
