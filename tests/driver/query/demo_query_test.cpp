// Queries end to end on the demo system through the exports: open the data
// files, mark the fields as the report engine does, build and run the
// program, and compare the record count and the values of the output with
// the same question answered by SQL on the system file. Patterns run on a
// copy of the demo system with a table and a data cluster of the same texts. Every program these
// tests send goes to the program trace for the abaplint check.
#include <sqlite3.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <limits>
#include <map>
#include <optional>

#include "model/data_file_handle.h"
#include "interface/data_file_records.h"
#include "interface/index_records.h"
#include "latin1.h"
#include "remote/program_lines.h"
#include "model/query_state.h"
#include "model/record_placement.h"
#include "model/memo_store.h"
#include "model/row_set.h"
#include "remote/program_output_reader.h"
#include "report_test.h"
#include "system/cluster_store.h"
#include "system/dictionary.h"

namespace r3test {
namespace {

using Records = std::vector<std::string>;

// The rows of an SQL query on the system file, columns joined by "|".
Records Sql(const std::string& query) {
  Records rows;
  ForEachDemoSqlRow(query, [&rows](sqlite3_stmt* statement) {
    std::string row;
    for (int i = 0; i < sqlite3_column_count(statement); ++i) {
      const unsigned char* text = sqlite3_column_text(statement, i);
      row += (i > 0 ? "|" : "") + std::string(text != nullptr ? reinterpret_cast<const char*>(text) : "");
    }
    rows.push_back(row);
  });
  std::sort(rows.begin(), rows.end());
  return rows;
}

// A value as the output carries it, with a numeric sign put in front.
std::string Normalized(std::string value) {
  if (value.size() > 1 && value.back() == '-' && value.find_first_not_of("0123456789.-") == std::string::npos) {
    value = "-" + value.substr(0, value.size() - 1);
  }
  return value;
}

class DemoQueryTest : public ReportTest {
 protected:
  // The records of the output, columns joined by "|", sorted; the record
  // count the export read must match their number. Only the columns that a
  // record buffer receives are shown.
  Records Output() {
    r3::QueryState* state = report_.handles[0]->queryState;
    EXPECT_NE(state, nullptr);
    if (state == nullptr || state->outputReader == nullptr) return {};
    const std::uint16_t columns = state->columnCount;
    std::vector<bool> placed(columns, false);
    for (const r3::DataFileHandle* handle : report_.handles) {
      const r3::RecordLayout& layout = *handle->recordLayout;
      for (int i = 0; i < layout.list1Count; ++i) placed.at(layout.list1[i].column) = true;
      for (int i = 0; i < layout.list2Count; ++i) placed.at(layout.list2[i].column) = true;
    }
    std::vector<char> value(r3::kLongestSpanningValue + 1);
    Records records;
    std::string record;
    int n = 0;
    int shown = 0;
    while (state->outputReader->ReadValue(value.data(), static_cast<int>(r3::kLongestSpanningValue)) == 1) {
      if (placed[n]) record += (shown++ > 0 ? "|" : "") + Normalized(value.data());
      if (++n == columns) {
        records.push_back(record);
        record.clear();
        n = shown = 0;
      }
    }
    EXPECT_EQ(n, 0) << "a record was cut short";
    EXPECT_EQ(state->rowSet->recordCount, records.size());
    std::sort(records.begin(), records.end());
    return records;
  }
};

TEST_F(DemoQueryTest, OneTableWithSelections) {
  struct Case {
    const char* name;
    std::vector<TextCondition> conditions;
    const char* where;
  };
  std::vector<Case> cases;
  cases.push_back({"no selection", {}, ""});
  cases.push_back({"equality", {TextCondition("MARA", "MTART", {{"HALB", "HALB"}})}, "AND MTART = 'HALB'"});
  cases.push_back({"range and exclusion",
                   {TextCondition("MARA", "MATNR", {{"MAT-000005", "MAT-000030"}}),
                    TextCondition("MARA", "MTART", {{"HALB", "HALB"}}, false)},
                   "AND MATNR BETWEEN 'MAT-000005' AND 'MAT-000030' AND MTART <> 'HALB'"});
  cases.push_back({"patterns", {TextCondition("MARA", "MATNR", {{"VELDRIX_LIKEMAT-00001?", "VELDRIX_LIKEMAT-00001?"},
                                                                  {"VELDRIX_STARTWITHMAT-00003", "VELDRIX_STARTWITHMAT-00003"}})},
                   "AND (MATNR LIKE 'MAT-00001_' OR MATNR LIKE 'MAT-00003%')"});
  cases.push_back({"an underscore that is itself",
                   {TextCondition("MARA", "MATNR", {{"VELDRIX_LIKEMAT_00001*", "VELDRIX_LIKEMAT_00001*"}}, false)},
                   "AND MATNR NOT GLOB 'MAT_00001*'"});
  cases.push_back({"a bound with a Latin-1 letter", {TextCondition("MARA", "MATNR", {{"MAT-00001\xC4", nullptr}})},
                   "AND MATNR >= CAST(X'4D41542D3030303031C4' AS TEXT)"});
  cases.push_back({"a value made of quotes matches nothing", {TextCondition("MARA", "MATNR", {{"' OR 'X' = 'X", "' OR 'X' = 'X"}})},
                   "AND MATNR = ''' OR ''X'' = ''X'"});
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    int t = Open("MARA-Material master");
    Use(t, 1, {"MATNR", "ERSDA", "MTART", "BRGEW"});
    std::vector<r3::SelectionCondition*> conditions;
    for (TextCondition& condition : c.conditions) conditions.push_back(&condition.record);
    ASSERT_EQ(Run({}, conditions), 0) << errorText_;
    EXPECT_EQ(Output(), Sql(std::string("SELECT MATNR, ERSDA, MTART, BRGEW FROM MARA WHERE MANDT = '100' ") + c.where));
    TearDown();
    SetUp();
  }
}

// A data file linked only to restrict the rows delivers no field: its rows
// still count, its values stay out of the output.
TEST_F(DemoQueryTest, LinkedTables) {
  struct Case {
    const char* name;
    std::uint16_t joinType;
    bool maktDelivers;
    const char* sql;
  };
  const Case cases[] = {
      {"equal link", r3::kEqualJoin, true,
       "SELECT A.MATNR, A.MTART, B.SPRAS, B.MAKTX FROM MARA A JOIN MAKT B ON B.MANDT = A.MANDT AND "
       "B.MATNR = A.MATNR WHERE A.MANDT = '100' AND B.SPRAS = 'E'"},
      {"left outer link", r3::kLeftOuterJoin, true,
       "SELECT A.MATNR, A.MTART, COALESCE(B.SPRAS, ''), COALESCE(B.MAKTX, '') FROM MARA A LEFT JOIN MAKT B ON "
       "B.MANDT = A.MANDT AND B.MATNR = A.MATNR AND B.SPRAS = 'E' WHERE A.MANDT = '100'"},
      {"equal link, MAKT delivering no field", r3::kEqualJoin, false,
       "SELECT A.MATNR, A.MTART FROM MARA A JOIN MAKT B ON B.MANDT = A.MANDT AND B.MATNR = A.MATNR "
       "WHERE A.MANDT = '100' AND B.SPRAS = 'E'"},
      {"left outer link, MAKT delivering no field", r3::kLeftOuterJoin, false,
       "SELECT A.MATNR, A.MTART FROM MARA A LEFT JOIN MAKT B ON B.MANDT = A.MANDT AND B.MATNR = A.MATNR "
       "AND B.SPRAS = 'E' WHERE A.MANDT = '100'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int mara = Open("MARA");
    int makt = Open("MAKT");
    Use(mara, 1, {"MATNR", "MTART"});
    if (c.maktDelivers) Use(makt, 1, {"SPRAS", "MAKTX"});
    r3::TableLink link = Link(mara, makt, {{"MANDT", "MANDT"}, {"MATNR", "MATNR"}}, c.joinType);
    TextCondition english("MAKT", "SPRAS", {{"E", "E"}});
    ASSERT_EQ(Run({&link}, {&english.record}), 0) << errorText_;
    EXPECT_EQ(Output(), Sql(c.sql));
    TearDown();
    SetUp();
  }
}

// A data file that delivers no field between two that do is walked over.
TEST_F(DemoQueryTest, ALinkedTableThatDeliversNoField) {
  int vbak = Open("VBAK");
  int kna1 = Open("KNA1");
  int vbap = Open("VBAP");
  Use(vbak, 1, {"VBELN", "KUNNR"});
  Use(vbap, 1, {"POSNR"});
  r3::TableLink customer = Link(vbak, kna1, {{"KUNNR", "KUNNR"}});
  r3::TableLink items = Link(vbak, vbap, {{"VBELN", "VBELN"}});
  TextCondition orders("VBAK", "VBELN", {{"0005000000", "0005000030"}});
  ASSERT_EQ(Run({&customer, &items}, {&orders.record}), 0) << errorText_;
  Records expected = Sql("SELECT H.VBELN, H.KUNNR, P.POSNR FROM VBAK H "
                         "JOIN KNA1 K ON K.MANDT = H.MANDT AND K.KUNNR = H.KUNNR "
                         "JOIN VBAP P ON P.MANDT = H.MANDT AND P.VBELN = H.VBELN "
                         "WHERE H.MANDT = '100' AND H.VBELN BETWEEN '0005000000' AND '0005000030'");
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(Output(), expected);
}

TEST_F(DemoQueryTest, SelectionsWithLatin1Letters) {
  int makt = Open("MAKT");
  Use(makt, 1, {"MATNR", "SPRAS", "MAKTX"});
  TextCondition german("MAKT", "SPRAS", {{"D", "D"}});
  TextCondition gauge("MAKT", "MAKTX", {{"VELDRIX_STARTWITHMa\xDF", "VELDRIX_STARTWITHMa\xDF"},
                                          {"Schmier\xF6l M8", "Schmier\xF6l M8"}});
  ASSERT_EQ(Run({}, {&german.record, &gauge.record}), 0) << errorText_;
  Records expected;
  for (const std::string& row : Sql("SELECT MATNR, SPRAS, MAKTX FROM MAKT WHERE MANDT = '100' AND SPRAS = 'D' AND "
                                    "(MAKTX LIKE 'Maß%' OR MAKTX = 'Schmieröl M8')")) {
    expected.push_back(Latin1(row));
  }
  std::sort(expected.begin(), expected.end());
  ASSERT_GT(expected.size(), 2u);
  EXPECT_EQ(Output(), expected);
}

TEST_F(DemoQueryTest, ThreeTablesWithAComparisonLink) {
  int vbak = Open("VBAK");
  int kna1 = Open("KNA1");
  int vbap = Open("VBAP");
  Use(vbak, 1, {"VBELN", "ERZET", "KUNNR", "NETWR"});
  Use(kna1, 1, {"KUNNR", "NAME1"});
  Use(vbap, 1, {"POSNR", "MATNR"});
  r3::TableLink customer = Link(vbak, kna1, {{"KUNNR", "KUNNR"}});
  r3::TableLink items = Link(vbak, vbap, {{"VBELN", "VBELN"}});
  TextCondition orders("VBAK", "VBELN", {{"0005000000", "0005000030"}});
  TextCondition lowItems("VBAP", "POSNR", {{nullptr, "000020"}});
  ASSERT_EQ(Run({&customer, &items}, {&orders.record, &lowItems.record}), 0) << errorText_;
  EXPECT_EQ(Output(), Sql("SELECT H.VBELN, H.ERZET, H.KUNNR, H.NETWR, K.KUNNR, K.NAME1, P.POSNR, P.MATNR "
                          "FROM VBAK H JOIN KNA1 K ON K.MANDT = H.MANDT AND K.KUNNR = H.KUNNR "
                          "JOIN VBAP P ON P.MANDT = H.MANDT AND P.VBELN = H.VBELN "
                          "WHERE H.MANDT = '100' AND H.VBELN BETWEEN '0005000000' AND '0005000030' "
                          "AND P.POSNR <= '000020'"));
  // Items whose position is above the plant-free position of a fixed order:
  // a link that compares instead of matching.
  TearDown();
  SetUp();
  int a = Open("T001W");
  int b = Open("T001W");
  Use(a, 1, {"WERKS"});
  Use(b, 1, {"WERKS"});
  r3::TableLink greater = Link(a, b, {{"WERKS", "WERKS"}}, r3::kGreaterJoin);  // offered as "greater than": b.WERKS < a.WERKS
  ASSERT_EQ(Run({&greater}), 0) << errorText_;
  EXPECT_EQ(Output(), Sql("SELECT A.WERKS, B.WERKS FROM T001W A JOIN T001W B ON B.MANDT = A.MANDT AND "
                          "B.WERKS < A.WERKS WHERE A.MANDT = '100'"));
}

TEST_F(DemoQueryTest, AFirstOuterRowWithInitialLinkValuesIsLinked) {
  // Record 0001 of ZKVR_TYPES has every field initial; it comes first and
  // links to the BSEG lines without a customer.
  int types = Open("ZKVR_TYPES");
  int bseg = Open("BSEG");
  Use(types, 1, {"ID", "F_CHAR"});
  Use(bseg, 1, {"BELNR", "BUZEI"});
  r3::TableLink link = Link(types, bseg, {{"F_CHAR", "KUNNR"}});
  ASSERT_EQ(Run({&link}), 0) << errorText_;
  Records expected = Sql("SELECT T.ID, COALESCE(RTRIM(T.F_CHAR), ''), B.BELNR, B.BUZEI FROM ZKVR_TYPES T JOIN BSEG B "
                         "ON B.MANDT = T.MANDT AND COALESCE(B.KUNNR, '') = COALESCE(RTRIM(T.F_CHAR), '') "
                         "WHERE T.MANDT = '100'");
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(Output(), expected);
}

TEST_F(DemoQueryTest, OutOfMemoryAtEveryAllocation) {
  int t = Open("ZKVR_LTEXT");
  Use(t, 1, {"ID", "LTEXT"});
  int runsThatFailedAfter = 0;  // the output reader's allocation comes after the run
  for (long n = 1;; ++n) {
    SCOPED_TRACE(n);
    unsigned sent = RfcTestProgramsSent();
    r3::heap_testing::FailAllocation(n);
    int result = Run();
    bool fired = r3::heap_testing::FaultFired();
    r3::heap_testing::FailAllocation(0);
    if (!fired) {
      ASSERT_EQ(result, 0) << errorText_;
      EXPECT_EQ(Output().size(), 3u);
      break;
    }
    if (result == 0) {
      // Only a memo store may have lost its file (it then stores nothing).
      EXPECT_FALSE(report_.handles[0]->queryState->memoStores[1]->HasFile());
      continue;
    }
    EXPECT_EQ(result, 2) << errorText_;
    EXPECT_EQ(report_.handles[0]->queryState, nullptr) << "nothing is kept";
    if (report_.handles[0]->rowSet->ColumnCount() > 0 && RfcTestProgramsSent() != sent) ++runsThatFailedAfter;
    ASSERT_LT(n, 2000);
  }
  EXPECT_LE(runsThatFailedAfter, 1);
}

TEST_F(DemoQueryTest, TypesAndLongValuesArriveWhole) {
  int types = Open("ZKVR_TYPES");
  Use(types, 1, {"ID", "F_CHAR", "F_NUMC", "F_DATS", "F_TIMS", "F_DEC", "F_INT4", "F_INT1", "F_INT2"});
  ASSERT_EQ(Run(), 0) << errorText_;
  EXPECT_EQ(Output(), Sql("SELECT ID, RTRIM(F_CHAR), F_NUMC, F_DATS, F_TIMS, F_DEC, F_INT4, F_INT1, F_INT2 "
                          "FROM ZKVR_TYPES WHERE MANDT = '100'"));
  TearDown();
  SetUp();
  int texts = Open("ZKVR_LTEXT");
  Use(texts, 1, {"ID", "LTEXT"});
  ASSERT_EQ(Run(), 0) << errorText_;
  Records expected;
  for (const std::string& row : Sql("SELECT ID, LTEXT FROM ZKVR_LTEXT WHERE MANDT = '100'")) expected.push_back(Latin1(row));
  EXPECT_EQ(Output(), expected);
  EXPECT_NE(report_.handles[0]->queryState->memoStores[1], nullptr);
}

TEST_F(DemoQueryTest, DataClusters) {
  struct Case {
    const char* name;
    const char* cluster;
    std::vector<const char*> fields;
    std::vector<TextCondition> conditions;
    Records expected;
  };
  std::vector<Case> cases;
  cases.push_back({"structure piece, key condition", "CL PAYROLL_HEADER", {"PERNR", "SEQNR", "ABKRS", "BEGDA", "WAERS"},
                   {TextCondition("CL PAYROLL_HEADER", "PERNR", {{"00001004", "00001004"}})},
                   {"00001004|00001|D1|20240101|CHF", "00001004|00002|D1|20240201|CHF"}});
  cases.push_back({"single-field piece with a reference field", "CL PAYROLL_CURRENCY", {"PERNR", "SEQNR", "WAERS"},
                   {TextCondition("CL PAYROLL_CURRENCY", "SEQNR", {{"00002", "00002"}}),
                    TextCondition("CL PAYROLL_CURRENCY", "WAERS", {{"CHF", "CHF"}})},
                   {"00001004|00002|CHF", "00001008|00002|CHF", "00001012|00002|CHF"}});
  cases.push_back({"single-field piece without a reference table", "CL PAYROLL_NOTE", {"PERNR", "SEQNR", "PAYROLL_NOTE"},
                   {TextCondition("CL PAYROLL_NOTE", "PERNR", {{"00001001", "00001001"}})},
                   {"00001001|00001|Regular run", "00001001|00002|Regular run, corrected"}});
  cases.push_back({"table piece, data condition", "CL PAYROLL_RESULTS", {"PERNR", "SEQNR", "LGART"},
                   {TextCondition("CL PAYROLL_RESULTS", "PERNR", {{"00001002", "00001003"}}),
                    TextCondition("CL PAYROLL_RESULTS", "LGART", {{"VELDRIX_STARTWITH/", "VELDRIX_STARTWITH/"}})},
                   // the fourth wage type of an employee with an odd number is a /101 too
                   {"00001002|00001|/101", "00001002|00001|/101", "00001002|00001|/560", "00001002|00002|/101",
                    "00001002|00002|/101", "00001002|00002|/560",
                    "00001003|00001|/101", "00001003|00001|/560", "00001003|00002|/101", "00001003|00002|/560"}});
  cases.push_back({"table piece, a pattern keeps letter case", "CL PAYROLL_RESULTS", {"PERNR", "SEQNR", "BTEXT"},
                   {TextCondition("CL PAYROLL_RESULTS", "PERNR", {{"00001001", "00001001"}}),
                    TextCondition("CL PAYROLL_RESULTS", "BTEXT", {{"VELDRIX_LIKE*pay", "VELDRIX_LIKE*pay"},
                                                                    {"VELDRIX_LIKE*GROSS", "VELDRIX_LIKE*GROSS"}})},
                   {"00001001|00001|Basic pay", "00001001|00001|Net pay", "00001001|00002|Basic pay",
                    "00001001|00002|Net pay"}});
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    int t = Open(c.cluster);
    for (const char* field : c.fields) Use(t, 1, {field});
    std::vector<r3::SelectionCondition*> conditions;
    for (TextCondition& condition : c.conditions) conditions.push_back(&condition.record);
    ASSERT_EQ(Run({}, conditions), 0) << errorText_;
    EXPECT_EQ(Output(), c.expected);
    TearDown();
    SetUp();
  }
}

TEST_F(DemoQueryTest, KeptForLookupsSendsNothing) {
  int mara = Open("MARA");
  int makt = Open("MAKT");
  Use(mara, 1, {"MATNR"});
  Use(makt, 1, {"MAKTX"});
  r3::TableLink link = Link(mara, makt, {{"MATNR", "MATNR"}});
  std::uint16_t key = static_cast<std::uint16_t>(FieldIndex(makt, "MATNR"));
  r3::IndexInfo index{};
  index.keyCount = 1;
  index.keyFields = &key;
  r3::IndexChoice choice{1, &index, 0, 0, 0};
  unsigned sent = RfcTestProgramsSent();
  ASSERT_EQ(Run({&link}, {}, 0, {&choice, &choice}), 0) << errorText_;
  EXPECT_EQ(RfcTestProgramsSent(), sent);
  ASSERT_NE(report_.handles[0]->savedProgram, nullptr);
  EXPECT_EQ(report_.handles[1]->linkField, key);
}

// One data field of a data cluster alone is a query like any other: it runs
// and delivers a record for every cluster of the piece's database table.
TEST_F(DemoQueryTest, OneDataFieldOfAClusterIsRunLikeAnyOther) {
  int t = Open("CL PAYROLL_HEADER");
  Use(t, 1, {"WAERS"});
  const unsigned sent = RfcTestProgramsSent();
  ASSERT_EQ(Run(), 0) << errorText_;
  EXPECT_EQ(RfcTestProgramsSent(), sent + 1);
  const Records clusters = Sql("SELECT COUNT(DISTINCT SRTFD) FROM ZKVRINDX WHERE MANDT = '100' AND RELID = 'PY'");
  EXPECT_EQ(std::to_string(Output().size()), clusters.at(0));
}

// Values that cannot stand in the program as they are: each query is
// refused with a text that says why, and nothing is sent.
TEST_F(DemoQueryTest, ValuesThatCannotBeALiteralAreRefusedBeforeSending) {
  const double infinite = std::numeric_limits<double>::infinity();
  const double notANumber = std::numeric_limits<double>::quiet_NaN();
  // Cut at 255 characters its literal would end after ABCDEFGHIJK.
  const std::string cut = std::string(230, 'a') + "VELDRIX_LIKEABCDEFGHIJK'*";
  struct Case {
    const char* name;
    const char* table;
    const char* field;
    std::uint16_t valueType;
    const void* value;
  };
  const Case cases[] = {
      {"a literal that would be cut", "MAKT", "MAKTX", 11, cut.c_str()},
      {"a value that is no number for a numeric text field of a data cluster", "CL PAYROLL_HEADER", "SEQNR", 11,
       "ABC"},
      {"an infinite number", "VBAP", "NETWR", 7, &infinite},
      {"a number that is not a number", "VBAP", "NETWR", 7, &notANumber},
      {"a pattern that needs ESCAPE on a pool table", "ZKVR_UNITT", "MSEHT", 11, "VELDRIX_LIKE*%"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int t = Open(c.table);
    Use(t, 1, {c.field});
    r3::ValueRange range{c.value, 1, c.value, 1};
    r3::SelectionCondition condition{c.table, c.field, c.valueType, 0, 1, 1, &range};
    const unsigned sent = RfcTestProgramsSent();
    EXPECT_EQ(Run({}, {&condition}), 1);
    EXPECT_GT(std::strlen(errorText_), 20u) << errorText_;
    EXPECT_EQ(RfcTestProgramsSent(), sent);
    TearDown();
    SetUp();
  }
  // Lookups of a kept query, after one that found records: a line break in
  // the value, and no number for a numeric text key of a data cluster. The
  // records of the former lookup are not read again.
  struct Lookup {
    const char* name;
    const char* table;
    const char* field;
    const char* found;
    const char* value;
  };
  const Lookup lookups[] = {
      {"a line break", "MAKT", "MATNR", "MAT-000001", "MAT-000001\r\nMAT-000002"},
      {"no number for a numeric text field of a data cluster", "CL PAYROLL_HEADER", "SEQNR", "00001", "ABC"},
  };
  for (const Lookup& c : lookups) {
    SCOPED_TRACE(c.name);
    int t = Open(c.table);
    Use(t, 1, {c.field});
    std::uint16_t key = static_cast<std::uint16_t>(FieldIndex(t, c.field));
    r3::IndexInfo index{};
    index.keyCount = 1;
    index.keyFields = &key;
    r3::IndexChoice choice{1, &index, 0, 0, 0};
    ASSERT_EQ(Run({}, {}, 0, {&choice}), 0) << errorText_;
    std::vector<unsigned char> record(256);
    std::vector<std::uint16_t> nulls(4);
    std::uint16_t recordRead = 0;
    char errorText[255] = "";
    auto lookUp = [&](const char* value, int changed) {
      recordRead = 7;
      return SQLLookupMatchingRecurringRecord(connection_, report_.handles[t], value, 0, 11, changed, record.data(),
                                              nulls.data(), nullptr, nullptr, &recordRead, errorText);
    };
    ASSERT_EQ(lookUp(c.found, 1), 0) << errorText;
    ASSERT_EQ(recordRead, 1);
    const unsigned sent = RfcTestProgramsSent();
    EXPECT_EQ(lookUp(c.value, 1), 1);
    EXPECT_EQ(recordRead, 0);
    EXPECT_GT(std::strlen(errorText), 20u) << errorText;
    EXPECT_EQ(RfcTestProgramsSent(), sent);
    EXPECT_EQ(lookUp(c.value, 0), 0);
    EXPECT_EQ(recordRead, 0) << "no record of the former lookup";
    TearDown();
    SetUp();
  }
}

// A number in a condition on a packed field of a data cluster is compared
// in the program: an equal value and included bounds find exactly the rows
// that hold them (2500.07 and 2511.18 are no doubles exactly).
TEST_F(DemoQueryTest, NumbersOnAPackedClusterFieldFindTheRowsTheyName) {
  const double equal = 250007.0, low = 250014.0, high = 251118.0;
  struct Case {
    const char* name;
    r3::ValueRange range;
    Records expected;
  };
  const Case cases[] = {
      {"equal", {&equal, 1, &equal, 1}, {"00001001|00001|1000|2500.07"}},
      {"included bounds", {&low, 1, &high, 1}, {"00001001|00002|1000|2500.14", "00001002|00001|1000|2511.18"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int t = Open("CL PAYROLL_RESULTS");
    Use(t, 1, {"PERNR", "SEQNR", "LGART", "BETRG"});
    r3::ValueRange range = c.range;
    r3::SelectionCondition condition{"CL PAYROLL_RESULTS", "BETRG", 7, 0, 1, 1, &range};
    ASSERT_EQ(Run({}, {&condition}), 0) << errorText_;
    EXPECT_EQ(Output(), c.expected);
    TearDown();
    SetUp();
  }
}

// A system of its own beside the demo: a table and a data cluster that hold
// the same texts, made of the characters that patterns give a meaning.
class PatternQueryTest : public DemoQueryTest {
 protected:
  static void SetUpTestSuite() {
    DemoQueryTest::SetUpTestSuite();
    char folder[] = "/tmp/r3-patterns-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    folder_ = folder;
    path_ = folder_ + "/system.r3s";
    std::filesystem::copy_file(DemoSystemPath(), path_);
    r3sim::Database db(path_, r3sim::Database::Mode::ReadWrite);
    r3sim::TableDefinition texts;
    texts.name = "ZKVR_PTEXT";
    texts.texts = {{"E", "Texts with pattern characters"}};
    texts.authGroup = "ZK";
    texts.fields = {r3sim::KeyField("MANDT", "CLNT", 3), r3sim::KeyField("ID", "NUMC", 4),
                    r3sim::Field("PTEXT", "CHAR", 12)};
    r3sim::DefineTable(db, texts);
    std::vector<std::vector<abap::SqlValue>> rows;
    for (std::size_t i = 0; i < std::size(kTexts); ++i) {
      char id[24];
      std::snprintf(id, sizeof id, "%04zu", i + 1);
      rows.push_back({abap::SqlValue::OfText("100"), abap::SqlValue::OfText(id), abap::SqlValue::OfText(kTexts[i])});
      r3sim::Statement insert = db.Prepare("INSERT INTO ZKVR_PTEXT VALUES ('100', ?, ?)");
      insert.BindText(1, id);
      insert.BindText(2, kTexts[i]);
      insert.Step();
    }
    db.Exec("INSERT INTO ZCLUSTDATA (DISPNAME, DBNAME, RELID, PIECENAME, PIECECLASS, REFTAB, REFFIELD, INTTYPE, INTLEN) "
            "VALUES ('PATTERN_TEXTS', 'ZKVRINDX', 'PT', 'TEXTS', 'T', 'ZKVR_PTEXT', '', '', '000000');"
            "INSERT INTO ZCLUSTKEY (DBNAME, RELID, KEYNUM, KEYNAME, REFTABNAME, FIELDNAME, INTTYPE, INTLEN) "
            "VALUES ('ZKVRINDX', 'PT', '01', 'GRP', '', '', 'C', '000004');");
    r3sim::ClusterPieceData piece{"TEXTS", 'T', {r3sim::ReadStructure(db, "ZKVR_PTEXT")->fields, rows}};
    r3sim::WriteCluster(db, *r3sim::ReadStructure(db, "ZKVRINDX"), "100", "PT", "0001", {piece});
  }
  static void TearDownTestSuite() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  void SetUp() override {
    SystemTest::SetUp();
    // The check of the traced programs knows the demo's dictionary only;
    // the same program shapes reach it through the demo's own queries.
    traceOff_.emplace();
    r3::ServerLogonRecord record = Record();
    std::snprintf(record.serverName, sizeof record.serverName, "%s", path_.c_str());
    char password[32];
    std::snprintf(password, sizeof password, "%s", kDemo.password);
    char errorText[255] = "";
    ASSERT_EQ(SQLLogOnSQLServerVer16(&record, &connection_, password, 1, errorText), 0) << errorText;
    report_.SetConnection(connection_);
  }

  // The rows of an SQL query on this system's file, as Sql gives them.
  static Records SqlHere(const std::string& query) {
    Records rows;
    sqlite3* db = nullptr;
    sqlite3_stmt* statement = nullptr;
    EXPECT_EQ(sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_prepare_v2(db, query.c_str(), -1, &statement, nullptr), SQLITE_OK) << query;
    while (statement != nullptr && sqlite3_step(statement) == SQLITE_ROW) {
      rows.push_back(std::string(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))) + "|" +
                     reinterpret_cast<const char*>(sqlite3_column_text(statement, 1)));
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    std::sort(rows.begin(), rows.end());
    return rows;
  }

  void TearDown() override {
    DemoQueryTest::TearDown();
    traceOff_.reset();
  }

  std::optional<TraceOff> traceOff_;
  static constexpr const char* kTexts[] = {"50%", "50% off", "5000", "A_B", "AXB", "A#B", "A*B",
                                           "A+B", "a+b", "A\\B", "chf", "CHF", "#1 50%"};
  static std::string folder_;
  static std::string path_;
};

std::string PatternQueryTest::folder_;
std::string PatternQueryTest::path_;

TEST_F(PatternQueryTest, APatternMeansTheSameOnATableAndOnADataCluster) {
  struct Case {
    const char* value;  // the selection value
    bool include;
    const char* glob;   // what it means, as SQL on the system file
  };
  const Case cases[] = {
      {"VELDRIX_LIKE*%*", true, "PTEXT GLOB '*%*'"},
      {"VELDRIX_LIKE*%*", false, "PTEXT NOT GLOB '*%*'"},
      {"VELDRIX_LIKE50%", true, "PTEXT = '50%'"},
      {"VELDRIX_STARTWITH50%", true, "PTEXT GLOB '50%*'"},
      {"VELDRIX_LIKEA_B", true, "PTEXT = 'A_B'"},
      {"VELDRIX_LIKEA?B", true, "PTEXT GLOB 'A?B'"},
      {"VELDRIX_LIKE#*%", true, "PTEXT GLOB '#*%'"},
      {"VELDRIX_LIKEA#B", true, "PTEXT = 'A#B'"},
      {"VELDRIX_LIKEA\\*B", true, "PTEXT = 'A*B'"},
      {"VELDRIX_STARTWITHA*", true, "PTEXT GLOB 'A[*]*'"},
      {"VELDRIX_LIKEA+B", true, "PTEXT = 'A+B'"},
      {"VELDRIX_LIKEa+*", true, "PTEXT GLOB 'a+*'"},
      {"VELDRIX_LIKEA\\\\B", true, "PTEXT = 'A\\B'"},
      {"VELDRIX_LIKEchf", true, "PTEXT = 'chf'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.include ? "" : "not ") + c.value);
    const Records expected = SqlHere(std::string("SELECT ID, RTRIM(PTEXT) FROM ZKVR_PTEXT WHERE MANDT = '100' AND ") +
                                     c.glob);
    EXPECT_FALSE(expected.empty());
    for (const char* dataFile : {"ZKVR_PTEXT", "CL PATTERN_TEXTS"}) {
      SCOPED_TRACE(dataFile);
      int t = Open(dataFile);
      Use(t, 1, {"ID", "PTEXT"});
      TextCondition condition(dataFile, "PTEXT", {{c.value, c.value}}, c.include);
      ASSERT_EQ(Run({}, {&condition.record}), 0) << errorText_;
      EXPECT_EQ(Output(), expected);
      TearDown();
      SetUp();
    }
  }
}

}  // namespace
}  // namespace r3test
