// Reading records, lookups and memo texts on the demo system through the
// exports, against answers computed with SQL on the system file.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>

#include "demo_records.h"
#include "model/data_file_handle.h"
#include "model/memo_store.h"
#include "model/query_state.h"
#include "remote/program_lines.h"

namespace r3test {
namespace {

Rows Sorted(Rows rows) {
  std::sort(rows.begin(), rows.end());
  return rows;
}

// The day number of an SAP date text in SQL: the Julian day at midnight,
// which is the Julian day number minus one half.
std::string DayNumberSql(const std::string& field) {
  return "CASE WHEN " + field + " = '00000000' THEN NULL ELSE CAST(CAST(julianday(substr(" + field + ",1,4)||'-'||substr(" +
         field + ",5,2)||'-'||substr(" + field + ",7,2)) AS INTEGER) AS TEXT) END";
}

std::string SecondsSql(const std::string& field) {
  return "CAST((CAST(substr(" + field + ",1,2) AS INTEGER)*3600 + CAST(substr(" + field +
         ",3,2) AS INTEGER)*60 + CAST(substr(" + field + ",5,2) AS INTEGER)) % 86400 AS TEXT)";
}

TEST_F(RecordsTest, EveryTypeInBothRecordBuffers) {
  int t = Open("ZKVR_TYPES");
  Use(t, 1, {"ID", "F_CHAR", "F_NUMC", "F_DATS", "F_TIMS", "F_DEC", "F_INT4", "F_FLTP", "F_INT1", "F_INT2"});
  Use(t, 2, {"ID", "F_CHAR", "F_DATS", "F_DEC", "F_INT4", "F_INT2"});
  ASSERT_EQ(Run(), 0) << errorText_;
  std::uint32_t count = 0;
  ASSERT_EQ(SQLNRecurringRecordsToRead(report_.handles[t], &count, 0), 0);
  // The string form of a number holds its whole text. A float whose
  // hundredfold is no double (the demo's largest ones) is null.
  const Rows expected = Sql(
      "SELECT ID, RTRIM(F_CHAR), F_NUMC, " + DayNumberSql("F_DATS") + ", " + SecondsSql("F_TIMS") +
      ", CAST(F_DEC AS REAL) * 100, CAST(F_INT4 AS TEXT), "
      "CASE WHEN abs(F_FLTP) * 100 <= 1.7976931348623157e308 THEN F_FLTP * 100 END, CAST(F_INT1 AS TEXT), "
      "CAST(F_INT2 AS TEXT), ID, RTRIM(F_CHAR), F_DATS, F_DEC, CAST(F_INT4 AS TEXT), CAST(F_INT2 AS TEXT) "
      "FROM ZKVR_TYPES WHERE MANDT = '100' ORDER BY ID");
  ASSERT_EQ(count, expected.size());
  EXPECT_EQ(Sorted(ReadAll(t)), expected) << "the rows come in no promised order";
  EXPECT_EQ(Read(t), (std::pair<int, int>{0, 0})) << "the end stays the end";
}

// The string form of every number, read to its end, is the value that
// record buffer 1 holds; only a float without a hundredfold has none there.
TEST_F(RecordsTest, TheStringFormOfEveryNumberIsItsWholeValue) {
  int t = Open("ZKVR_TYPES");
  Use(t, 1, {"F_DEC", "F_INT4", "F_FLTP", "F_INT1", "F_INT2"});
  Use(t, 2, {"F_DEC", "F_INT4", "F_FLTP", "F_INT1", "F_INT2"});
  ASSERT_EQ(Run(), 0) << errorText_;
  const RecordBuffers& b = report_.buffers[t];
  std::size_t rows = 0;
  while (Read(t) == std::pair<int, int>{0, 1}) {
    ++rows;
    for (std::size_t i = 0; i < b.used1.size(); ++i) {
      const r3::FieldInfo& field = report_.infos[t]->fields[b.used1[i]];
      const char* name = field.name;  // packed: read by value
      SCOPED_TRACE(testing::Message() << "row " << rows << ", " << name);
      ASSERT_EQ(b.nulls2[i], 0);
      const char* text = reinterpret_cast<const char*>(b.record2.data() + field.offsetInRecord2);
      ASSERT_NE(std::memchr(text, '\0', field.displayLength), nullptr);
      char* end = nullptr;
      const double number = std::strtod(text, &end);
      EXPECT_EQ(*end, '\0') << "\"" << text << "\" is no number";
      const unsigned char* value = b.record1.data() + field.offsetInRecord1;
      if (field.valueType == 6 && b.nulls1[i] == 1) {
        EXPECT_FALSE(std::isfinite(number * 100)) << text;
        continue;
      }
      ASSERT_EQ(b.nulls1[i], 0) << text;
      if (field.valueType == 6) {
        double hundredfold = 0;
        std::memcpy(&hundredfold, value, sizeof hundredfold);
        EXPECT_EQ(hundredfold, number * 100) << text;
      } else if (field.valueType == 4) {
        std::int32_t integer = 0;
        std::memcpy(&integer, value, sizeof integer);
        EXPECT_EQ(integer, number) << text;
      } else {
        ASSERT_EQ(field.valueType, 2);
        std::int16_t integer = 0;
        std::memcpy(&integer, value, sizeof integer);
        EXPECT_EQ(integer, number) << text;
      }
    }
  }
  EXPECT_EQ(rows, Sql("SELECT ID FROM ZKVR_TYPES WHERE MANDT = '100'").size());
}

TEST_F(RecordsTest, AFieldOfATypeWithoutAConversionEndsTheRecordWithSeven) {
  int t = Open("ZKVR_TYPES");
  Use(t, 1, {"ID", "F_RAW", "F_INT2"});
  Use(t, 2, {"ID"});
  TextCondition first("ZKVR_TYPES", "ID", {{"0001", "0001"}});
  ASSERT_EQ(Run({}, {&first.record}), 0) << errorText_;
  EXPECT_EQ(Read(t), (std::pair<int, int>{7, 0}));
  EXPECT_EQ(Shown(t, 1), (Row{"0001", "null", "(null flag not written)"}));
  EXPECT_TRUE(Untouched2(t));
}

TEST_F(RecordsTest, LinkedTablesInTheReportEnginesOrder) {
  int mara = Open("MARA");
  int makt = Open("MAKT");
  Use(mara, 1, {"MATNR", "MTART", "BRGEW"});
  Use(mara, 2, {"MATNR"});
  Use(makt, 1, {"SPRAS", "MAKTX"});
  Use(makt, 2, {"MAKTX"});
  r3::TableLink link = Link(mara, makt, {{"MANDT", "MANDT"}, {"MATNR", "MATNR"}});
  ASSERT_EQ(Run({&link}), 0) << errorText_;
  Rows got;
  Row last;
  for (;;) {
    auto first = Read(mara);
    ASSERT_EQ(first.first, 0);
    if (first.second == 0) break;
    EXPECT_TRUE(Untouched2(mara)) << "only the last data file fills record buffer 2";
    // Reading the later data file twice gives the same row: it never advances.
    ASSERT_EQ(Read(makt), (std::pair<int, int>{0, 1}));
    Row row = Shown(mara, 1);
    Row inner = Shown(makt, 1);
    ASSERT_EQ(Read(makt), (std::pair<int, int>{0, 1}));
    EXPECT_EQ(Shown(makt, 1), inner);
    row.insert(row.end(), inner.begin(), inner.end());
    row.push_back(Shown(makt, 2).at(0));
    got.push_back(row);
    last = inner;
  }
  EXPECT_EQ(Sorted(got),
            Sorted(Sql("SELECT A.MATNR, A.MTART, CAST(A.BRGEW AS REAL) * 100, B.SPRAS, B.MAKTX, B.MAKTX FROM MARA A "
                       "JOIN MAKT B ON B.MANDT = A.MANDT AND B.MATNR = A.MATNR WHERE A.MANDT = '100'")));
  // After the end, a later data file delivers the last row again.
  ASSERT_EQ(Read(makt), (std::pair<int, int>{0, 1}));
  EXPECT_EQ(Shown(makt, 1), last);
}

TEST_F(RecordsTest, ALeftOuterLinkWithoutAMatchDeliversTheOuterRowAndEmptyInnerFields) {
  int mara = Open("MARA");
  int makt = Open("MAKT");
  Use(mara, 1, {"MATNR"});
  Use(makt, 1, {"SPRAS", "MAKTX"});
  Use(makt, 2, {"MAKTX"});
  r3::TableLink link = Link(mara, makt, {{"MANDT", "MANDT"}, {"MATNR", "MATNR"}}, r3::kLeftOuterJoin);
  TextCondition english("MAKT", "SPRAS", {{"E", "E"}});
  ASSERT_EQ(Run({&link}, {&english.record}), 0) << errorText_;
  Rows got;
  while (Read(mara) == std::pair<int, int>{0, 1}) {
    ASSERT_EQ(Read(makt), (std::pair<int, int>{0, 1}));
    Row row = Shown(mara, 1);
    for (const Row& part : {Shown(makt, 1), Shown(makt, 2)}) row.insert(row.end(), part.begin(), part.end());
    got.push_back(row);
  }
  const Rows expected = Sql(
      "SELECT A.MATNR, COALESCE(B.SPRAS, ''), COALESCE(B.MAKTX, ''), COALESCE(B.MAKTX, '') FROM MARA A LEFT JOIN MAKT B "
      "ON B.MANDT = A.MANDT AND B.MATNR = A.MATNR AND B.SPRAS = 'E' WHERE A.MANDT = '100'");
  ASSERT_TRUE(std::any_of(expected.begin(), expected.end(), [](const Row& r) { return r[1].empty(); }))
      << "the demo has materials without an English text";
  EXPECT_EQ(Sorted(got), Sorted(expected));
}

TEST_F(RecordsTest, ThreeLinkedTables) {
  int vbak = Open("VBAK");
  int kna1 = Open("KNA1");
  int vbap = Open("VBAP");
  Use(vbak, 1, {"VBELN", "ERDAT", "KUNNR", "NETWR"});
  Use(kna1, 1, {"NAME1"});
  Use(vbap, 1, {"POSNR", "NETWR"});
  Use(vbap, 2, {"MATNR"});
  r3::TableLink customer = Link(vbak, kna1, {{"KUNNR", "KUNNR"}});
  r3::TableLink items = Link(vbak, vbap, {{"VBELN", "VBELN"}});
  TextCondition orders("VBAK", "VBELN", {{"0005000000", "0005000020"}});
  ASSERT_EQ(Run({&customer, &items}, {&orders.record}), 0) << errorText_;
  Rows got;
  while (Read(vbak) == std::pair<int, int>{0, 1}) {
    Row row = Shown(vbak, 1);
    // The report engine reads the later data files in any order.
    ASSERT_EQ(Read(vbap), (std::pair<int, int>{0, 1}));
    ASSERT_EQ(Read(kna1), (std::pair<int, int>{0, 1}));
    EXPECT_TRUE(Untouched2(kna1));
    for (const Row& part : {Shown(kna1, 1), Shown(vbap, 1), Shown(vbap, 2)}) row.insert(row.end(), part.begin(), part.end());
    got.push_back(row);
  }
  std::uint32_t count = 0;
  ASSERT_EQ(SQLNRecurringRecordsToRead(report_.handles[vbap], &count, 0), 0);
  EXPECT_EQ(count, got.size());
  EXPECT_EQ(Sorted(got),
            Sorted(Sql("SELECT H.VBELN, " + DayNumberSql("H.ERDAT") +
                       ", H.KUNNR, CAST(H.NETWR AS REAL) * 100, K.NAME1, P.POSNR, CAST(P.NETWR AS REAL) * 100, P.MATNR "
                       "FROM VBAK H JOIN KNA1 K ON K.MANDT = H.MANDT AND K.KUNNR = H.KUNNR "
                       "JOIN VBAP P ON P.MANDT = H.MANDT AND P.VBELN = H.VBELN "
                       "WHERE H.MANDT = '100' AND H.VBELN BETWEEN '0005000000' AND '0005000020'")));
  EXPECT_FALSE(got.empty());
}

// An amount in a currency without two decimals is stored shifted in its
// two-decimal field (14,940 JPY as 149.40, 24.690 KWD as 246.90); the driver
// delivers the stored value, and the currency's decimals are in TCURX.
TEST_F(RecordsTest, AmountsOfCurrenciesWithOtherDecimalsComeAsStored) {
  int vbap = Open("VBAP");
  Use(vbap, 1, {"VBELN", "POSNR", "NETWR", "WAERK"});
  Use(vbap, 2, {"NETWR"});
  TextCondition orders("VBAP", "VBELN", {{"0009000001", "0009000002"}});
  ASSERT_EQ(Run({}, {&orders.record}), 0) << errorText_;
  EXPECT_EQ(Sorted(ReadAll(vbap)), (Rows{{"0009000001", "000010", "14940", "JPY", "149.40"},
                                         {"0009000001", "000020", "125000", "JPY", "1250.00"},
                                         {"0009000002", "000010", "24690", "KWD", "246.90"},
                                         {"0009000002", "000020", "7125", "KWD", "71.25"}}));
  TearDown();
  SetUp();
  int tcurx = Open("TCURX");
  Use(tcurx, 1, {"CURRKEY", "CURRDEC"});
  ASSERT_EQ(Run(), 0) << errorText_;
  EXPECT_EQ(Sorted(ReadAll(tcurx, false)), (Rows{{"JPY", "0"}, {"KWD", "3"}}));
}

TEST_F(RecordsTest, DataClustersOfEveryPieceClass) {
  const std::string jan = Sql("SELECT CAST(CAST(julianday('2024-01-01') AS INTEGER) AS TEXT)")[0][0];
  const std::string feb = Sql("SELECT CAST(CAST(julianday('2024-02-01') AS INTEGER) AS TEXT)")[0][0];
  struct Bound {
    const char* field;
    const char* low;
    const char* high;
  };
  struct Case {
    const char* cluster;
    std::vector<const char*> fields;
    std::vector<Bound> bounds;
    Rows expected;
  };
  // The pieces are the cluster's own bytes: the answers are the demo's
  // payroll data as it was written.
  const std::vector<Case> cases = {
      {"CL PAYROLL_HEADER", {"PERNR", "SEQNR", "ABKRS", "BEGDA", "WAERS"}, {{"PERNR", "00001004", "00001004"}},
       {{"00001004", "00001", "D1", jan, "CHF"}, {"00001004", "00002", "D1", feb, "CHF"}}},
      {"CL PAYROLL_CURRENCY", {"PERNR", "SEQNR", "WAERS"},
       {{"SEQNR", "00002", "00002"}, {"WAERS", "CHF", "CHF"}},
       {{"00001004", "00002", "CHF"}, {"00001008", "00002", "CHF"}, {"00001012", "00002", "CHF"}}},
      {"CL PAYROLL_RESULTS", {"PERNR", "SEQNR", "LGART"},
       {{"PERNR", "00001002", "00001003"}, {"LGART", "VELDRIX_STARTWITH/", "VELDRIX_STARTWITH/"}},
       {{"00001002", "00001", "/101"}, {"00001002", "00001", "/101"}, {"00001002", "00001", "/560"},
        {"00001002", "00002", "/101"}, {"00001002", "00002", "/101"}, {"00001002", "00002", "/560"},
        {"00001003", "00001", "/101"}, {"00001003", "00001", "/560"}, {"00001003", "00002", "/101"},
        {"00001003", "00002", "/560"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cluster);
    int t = Open(c.cluster);
    for (const char* field : c.fields) Use(t, 1, {field});
    std::vector<std::unique_ptr<TextCondition>> conditions;
    std::vector<r3::SelectionCondition*> records;
    for (const Bound& b : c.bounds) {
      conditions.push_back(std::make_unique<TextCondition>(c.cluster, b.field, Bounds{{b.low, b.high}}));
      records.push_back(&conditions.back()->record);
    }
    ASSERT_EQ(Run({}, records), 0) << errorText_;
    std::uint32_t count = 0;
    ASSERT_EQ(SQLNRecurringRecordsToRead(report_.handles[t], &count, 0), 0);
    EXPECT_EQ(count, c.expected.size());
    EXPECT_EQ(Sorted(ReadAll(t, false)), c.expected);
    TearDown();
    SetUp();
  }
}

// A linked data file that only restricts the rows delivers no field. Run at
// once, or as the report engine runs it by lookups (the primary data file
// alone, the linked one kept and run once per primary record), the query
// gives the primary fields of the joined rows; queried alone it gives one
// empty record per row.
TEST_F(RecordsTest, DataFilesThatDeliverNoFieldAtOnceAndByLookups) {
  struct Bound {
    const char* table;
    const char* field;
    const char* low;
    const char* high;
  };
  struct Case {
    const char* name;
    const char* primary;
    std::vector<const char*> delivered;
    const char* linked;
    const char* fromField;
    const char* toField;
    std::uint16_t joinType;
    std::vector<Bound> bounds;
    Rows expected;
    std::size_t linkedAlone;  // records of the linked data file queried alone
  };
  const std::string english = "SELECT A.MATNR, A.MTART FROM MARA A %s JOIN MAKT B ON B.MANDT = A.MANDT AND "
                              "B.MATNR = A.MATNR AND B.SPRAS = 'E' WHERE A.MANDT = '100'";
  auto sql = [&english](const char* join) {
    std::string query = english;
    query.replace(query.find("%s"), 2, join);
    return Sql(query);
  };
  const std::size_t englishTexts = std::stoul(Sql("SELECT COUNT(*) FROM MAKT WHERE MANDT = '100' AND SPRAS = 'E'")[0][0]);
  // The demo's payroll: the results of an even employee hold one total
  // gross line (/101) per run, those of an odd one two.
  const Row early = {"00001001", "00001", "EUR"}, late = {"00001001", "00002", "EUR"};
  const Row early2 = {"00001002", "00001", "EUR"}, late2 = {"00001002", "00002", "EUR"};
  const std::vector<Case> cases = {
      {"a table, equal link", "MARA", {"MATNR", "MTART"}, "MAKT", "MATNR", "MATNR", r3::kEqualJoin,
       {{"MAKT", "SPRAS", "E", "E"}}, sql(""), englishTexts},
      {"a table, left outer link", "MARA", {"MATNR", "MTART"}, "MAKT", "MATNR", "MATNR", r3::kLeftOuterJoin,
       {{"MAKT", "SPRAS", "E", "E"}}, sql("LEFT"), englishTexts},
      {"a data cluster", "CL PAYROLL_HEADER", {"PERNR", "SEQNR", "WAERS"}, "CL PAYROLL_RESULTS", "PERNR", "PERNR",
       r3::kEqualJoin,
       {{"CL PAYROLL_HEADER", "PERNR", "00001001", "00001002"}, {"CL PAYROLL_RESULTS", "LGART", "/101", "/101"}},
       {early, early, late, late, early2, early2, early2, early2, late2, late2, late2, late2}, 36},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int primary = Open(c.primary);
    const int linked = Open(c.linked);
    for (const char* field : c.delivered) Use(primary, 1, {field});
    std::vector<std::unique_ptr<TextCondition>> bounds;
    std::vector<r3::SelectionCondition*> all, ofPrimary, ofLinked;
    for (const Bound& b : c.bounds) {
      bounds.push_back(std::make_unique<TextCondition>(b.table, b.field, Bounds{{b.low, b.high}}));
      (std::strcmp(b.table, c.primary) == 0 ? ofPrimary : ofLinked).push_back(&bounds.back()->record);
    }
    all = ofPrimary;
    all.insert(all.end(), ofLinked.begin(), ofLinked.end());
    r3::TableLink link = Link(primary, linked, {{c.fromField, c.toField}}, c.joinType);

    ASSERT_EQ(RunOn({primary, linked}, {&link}, all), 0) << errorText_;
    Rows atOnce;
    while (Read(primary) == std::pair<int, int>{0, 1}) {
      ASSERT_EQ(Read(linked), (std::pair<int, int>{0, 1}));
      atOnce.push_back(Shown(primary, 1));
    }
    EXPECT_EQ(Sorted(atOnce), Sorted(c.expected));

    // By lookups: the record count of the kept query is 1 until its first
    // lookup, then that of the latest lookup.
    std::uint16_t key = static_cast<std::uint16_t>(FieldIndex(linked, c.toField));
    r3::IndexInfo index{};
    index.keyCount = 1;
    index.keyFields = &key;
    r3::IndexChoice choice{1, &index, 0, 0, 0};
    ASSERT_EQ(RunOn({primary}, {}, ofPrimary), 0) << errorText_;
    ASSERT_EQ(RunOn({linked}, {}, ofLinked, 0, {&choice}), 0) << errorText_;
    std::uint32_t count = 0;
    ASSERT_EQ(SQLNRecurringRecordsToRead(report_.handles[linked], &count, 0), 0);
    EXPECT_EQ(count, 1u) << "before the first lookup";
    const r3::FieldInfo& from = report_.infos[primary]->fields[FieldIndex(primary, c.fromField)];
    Rows byLookups;
    while (Read(primary) == std::pair<int, int>{0, 1}) {
      const void* value = report_.buffers[primary].record1.data() + from.offsetInRecord1;
      std::uint32_t matches = 0;
      for (int changed = 1;; changed = 0) {
        std::uint16_t recordRead = 0;
        char errorText[255] = "";
        ASSERT_EQ(SQLLookupMatchingRecurringRecord(connection_, report_.handles[linked], value, 0, from.valueType,
                                                   changed, nullptr, nullptr, nullptr, nullptr, &recordRead, errorText),
                  0)
            << errorText;
        if (recordRead == 0) break;
        ++matches;
        byLookups.push_back(Shown(primary, 1));
      }
      if (matches == 0 && c.joinType == r3::kLeftOuterJoin) byLookups.push_back(Shown(primary, 1));
      ASSERT_EQ(SQLNRecurringRecordsToRead(report_.handles[linked], &count, 0), 0);
      EXPECT_EQ(count, matches) << "after a lookup";
    }
    EXPECT_EQ(Sorted(byLookups), Sorted(c.expected));

    ASSERT_EQ(RunOn({linked}, {}, ofLinked), 0) << errorText_;
    ASSERT_EQ(SQLNRecurringRecordsToRead(report_.handles[linked], &count, 0), 0);
    EXPECT_EQ(count, c.linkedAlone);
    EXPECT_EQ(ReadAll(linked), Rows(c.linkedAlone, Row{}));
    TearDown();
    SetUp();
  }
}

bool HasLatin1Letters(const Rows& rows) {
  for (const Row& row : rows) {
    for (const std::string& value : row) {
      for (char c : value) {
        if (static_cast<unsigned char>(c) >= 0xC0) return true;
      }
    }
  }
  return false;
}

// The characters of a UTF-8 text.
std::size_t CharacterCount(const std::string& utf8) {
  std::size_t n = 0;
  for (char c : utf8) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

TEST_F(RecordsTest, LatinLettersArriveByteForByteInStringsAndMemos) {
  const std::string german = "SELECT MATNR, MAKTX, MAKTX FROM MAKT WHERE MANDT = '100' AND SPRAS = 'D' ORDER BY MATNR";
  const Rows expected = Sql(german);
  if (!HasLatin1Letters(expected)) GTEST_SKIP() << "the demo system has no German texts with umlauts";
  int t = Open("MAKT");
  Use(t, 1, {"MATNR", "MAKTX"});
  Use(t, 2, {"MAKTX"});
  TextCondition language("MAKT", "SPRAS", {{"D", "D"}});
  ASSERT_EQ(Run({}, {&language.record}), 0) << errorText_;
  const Rows got = Sorted(ReadAll(t));
  EXPECT_EQ(got, expected);
  // A length handed to the report engine counts characters: one byte each.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(DemoSystemPath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* statement = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, german.c_str(), -1, &statement, nullptr), SQLITE_OK);
  for (std::size_t i = 0; sqlite3_step(statement) == SQLITE_ROW && i < got.size(); ++i) {
    const std::string utf8 = reinterpret_cast<const char*>(sqlite3_column_text(statement, 1));
    EXPECT_EQ(got[i][1].size(), CharacterCount(utf8)) << utf8;
  }
  sqlite3_finalize(statement);
  sqlite3_close(db);
  TearDown();
  SetUp();
  const Rows texts = Sql("SELECT ID, LTEXT FROM ZKVR_LTEXT WHERE MANDT = '100' ORDER BY ID");
  ASSERT_TRUE(HasLatin1Letters(texts)) << "the long texts of the demo hold German letters";
  t = Open("ZKVR_LTEXT");
  Use(t, 1, {"ID", "LTEXT"});
  ASSERT_EQ(Run(), 0) << errorText_;
  const Rows memos = Sorted(ReadAll(t, false));
  ASSERT_EQ(memos.size(), texts.size());
  for (std::size_t i = 0; i < memos.size(); ++i) EXPECT_EQ(MemoText(t, memos[i][1]), texts[i][1]);
}

TEST_F(RecordsTest, RecordCountBeforeAndAfterTheQuery) {
  int t = Open("MARA");
  std::uint32_t count = 0;
  ASSERT_EQ(SQLNRecurringRecordsToRead(report_.handles[t], &count, 0), 0);
  EXPECT_EQ(count, 1u) << "a data file that was never queried";
  ASSERT_EQ(SQLNRecurringRecordsToRead(nullptr, &count, 0), 0);
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(SQLTermDataFileForReading(0, 0), 0);
  Use(t, 1, {"MATNR"});
  TextCondition some("MARA", "MATNR", {{"MAT-000005", "MAT-000012"}});
  ASSERT_EQ(Run({}, {&some.record}), 0) << errorText_;
  ASSERT_EQ(SQLNRecurringRecordsToRead(report_.handles[t], &count, 0), 0);
  EXPECT_EQ(count, std::stoul(Sql("SELECT COUNT(*) FROM MARA WHERE MANDT = '100' AND MATNR BETWEEN 'MAT-000005' AND "
                                  "'MAT-000012'")[0][0]));
  EXPECT_EQ(ReadAll(t).size(), count);
  EXPECT_EQ(SQLTermDataFileForReading(0, 0), 0);
  EXPECT_EQ(SQLNRecurringRecordsToRead(report_.handles[t], nullptr, 0), 7);
}

TEST_F(RecordsTest, ReadsWithUnusableHandlesOrBuffers) {
  std::uint16_t recordRead = 5;
  std::uint32_t reserved = 5;
  EXPECT_EQ(SQLReadNextRecurringRecord(connection_, nullptr, nullptr, nullptr, nullptr, nullptr, &recordRead,
                                       &reserved, nullptr),
            7);
  EXPECT_EQ(recordRead, 5);
  int t = Open("MARA");
  Use(t, 1, {"MATNR"});
  // Before any query there is nothing to read, and nothing is written.
  EXPECT_EQ(
      SQLReadFlatRecord(connection_, report_.handles[t], nullptr, nullptr, nullptr, nullptr, &recordRead, nullptr), 0);
  EXPECT_EQ(recordRead, 5);
  ASSERT_EQ(Run(), 0) << errorText_;
  EXPECT_EQ(SQLReadNextRecurringRecord(connection_, report_.handles[t], nullptr, nullptr, nullptr, nullptr, &recordRead,
                                       &reserved, nullptr),
            7)
      << "fields to deliver and no buffer";
  EXPECT_EQ(recordRead, 0);
  // The refused read did not use up a row.
  RecordBuffers& b = report_.buffers[t];
  recordRead = 0;
  ASSERT_EQ(SQLReadFlatRecord(connection_, report_.handles[t], b.record1.data(), b.nulls1.data(), nullptr, nullptr,
                              &recordRead, nullptr),
            0);
  EXPECT_EQ(recordRead, 1);
  const Rows materials = Sql("SELECT MATNR FROM MARA WHERE MANDT = '100'");
  EXPECT_NE(std::find(materials.begin(), materials.end(), Shown(t, 1)), materials.end()) << Shown(t, 1).at(0);
}

TEST_F(RecordsTest, AfterAFailedRunThereIsNoRecord) {
  int mara = Open("MARA");
  int makt = Open("MAKT");
  Use(mara, 1, {"MATNR"});
  Use(makt, 1, {"MAKTX"});
  r3::TableLink link = Link(mara, makt, {{"MANDT", "MANDT"}, {"MATNR", "MATNR"}});
  RfcTestRaiseAtCall(1, "SYNTAX_ERROR");
  ASSERT_EQ(Run({&link}), 1);
  ASSERT_NE(report_.handles[mara]->queryState, nullptr);
  ASSERT_NE(report_.handles[mara]->queryState->outputTable, ITAB_NULL);
  EXPECT_EQ(Read(mara), (std::pair<int, int>{0, 0}));
  EXPECT_EQ(Read(makt), (std::pair<int, int>{0, 0})) << "no row was ever fetched";
}

using Lines = std::vector<std::string>;

// The lines of an output table, without their trailing blanks.
Lines OutputLines(ITAB_H table) {
  Lines lines;
  const unsigned width = ItLeng(table);
  for (unsigned n = 1; const void* line = ItGetLine(table, n); ++n) {
    std::string text(static_cast<const char*>(line), width);
    text.erase(text.find_last_not_of(' ') + 1);
    lines.push_back(text);
  }
  return lines;
}

// The lines as RfcTestReplaceOutputAtCall takes them.
std::string Joined(const Lines& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// The output without its last item: the row it belongs to loses a value.
Lines WithoutLastValue(Lines lines) {
  std::string& last = lines.back();
  std::size_t start = 0;
  for (std::size_t at = 0; at < last.size();) {
    start = at;
    std::size_t colon = last.find(':', at);
    at = colon + 1 + std::stoul("0" + last.substr(at, colon - at)) + 1;
  }
  last.erase(start);
  return lines;
}

// Queries whose output is changed on its way back, as a cut or garbled
// reply would arrive.
class ChangedOutputTest : public RecordsTest {
 protected:
  // Runs the query again with lines in place of its output: the query must
  // fail and say why, and no row of that output may be read.
  void ExpectRefused(int t, const Lines& lines) {
    RfcTestReplaceOutputAtCall(1, Joined(lines).c_str());
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(std::strncmp(errorText_, "The server's output is incomplete: ", 35), 0) << errorText_;
    EXPECT_EQ(Read(t), (std::pair<int, int>{0, 0}));
    EXPECT_EQ(Count(t), 0u);
  }
  std::uint32_t Count(int t) {
    std::uint32_t count = 99;
    EXPECT_EQ(SQLNRecurringRecordsToRead(report_.handles[t], &count, 0), 0);
    return count;
  }
};

TEST_F(ChangedOutputTest, ACutOrShiftedOutputGivesNoRow) {
  struct Change {
    const char* what;
    std::function<Lines(Lines)> change;
  };
  const Change changes[] = {
      {"the last value dropped", WithoutLastValue},
      {"the last half of the lines dropped", [](Lines lines) { lines.resize(lines.size() / 2); return lines; }},
      {"a stray line after the count", [](Lines lines) { lines.insert(lines.begin() + 1, "1:X:"); return lines; }},
      {"a count that is not a number", [](Lines lines) { lines[0] = "3:abc:"; return lines; }},
      {"a count with letters after its digits", [](Lines lines) { lines[0] = "4:6abc:"; return lines; }},
      {"a count of -1", [](Lines lines) { lines[0] = "2:-1:"; return lines; }},
      {"a count one above the rows", [](Lines lines) { lines[0] = "1:7:"; return lines; }},
      {"no line at all", [](Lines) { return Lines{}; }},
  };
  int t = Open("ZKVR_TYPES");
  Use(t, 1, {"ID", "F_CHAR", "F_INT4"});
  Use(t, 2, {"F_DATS"});
  ASSERT_EQ(Run(), 0) << errorText_;
  const Lines real = OutputLines(report_.handles[t]->queryState->outputTable);
  ASSERT_EQ(real.size(), 2u) << "the count, then every row";
  ASSERT_EQ(real[0], "11:00000000006:");
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    ExpectRefused(t, c.change(real));
  }
  // The real output, handed back as it came, reads as before.
  RfcTestReplaceOutputAtCall(1, Joined(real).c_str());
  ASSERT_EQ(Run(), 0) << errorText_;
  EXPECT_EQ(Count(t), 6u);
  EXPECT_EQ(ReadAll(t).size(), 6u);
}

TEST_F(ChangedOutputTest, ALongTextCutShortGivesNoRow) {
  int t = Open("ZKVR_LTEXT");
  Use(t, 1, {"ID", "LTEXT"});
  ASSERT_EQ(Run(), 0) << errorText_;
  Lines real = OutputLines(report_.handles[t]->queryState->outputTable);
  ASSERT_GT(real.size(), 3u);
  // The longest text goes on over the last lines; without the last one the
  // output still holds as many values as its rows need.
  real.pop_back();
  ExpectRefused(t, real);
}

TEST_F(RecordsTest, LongTextsAsMemos) {
  int t = Open("ZKVR_LTEXT");
  Use(t, 1, {"ID", "LTEXT"});
  Use(t, 2, {"ID", "LTEXT"});
  ASSERT_EQ(Run(), 0) << errorText_;
  std::map<std::string, std::string> texts;
  for (const Row& row : Sql("SELECT ID, LTEXT FROM ZKVR_LTEXT WHERE MANDT = '100'")) texts[row[0]] = row[1];
  const Rows rows = ReadAll(t);
  ASSERT_EQ(rows.size(), texts.size());
  // The texts go into the memo file one after the other, in the order the
  // records come.
  std::uint32_t offset = 0;
  const std::uint16_t displayLength = report_.infos[t]->fields[FieldIndex(t, "LTEXT")].displayLength;
  for (const Row& row : rows) {
    const std::string& text = texts[row[0]];
    SCOPED_TRACE(text.size());
    EXPECT_EQ(row[1], "memo 1 " + std::to_string(text.size() + 1) + " " + std::to_string(offset));
    EXPECT_EQ(MemoText(t, row[1]), text) << "byte for byte";
    offset += static_cast<std::uint32_t>(text.size() + 1);
    EXPECT_EQ(row[2], row[0]);
    // The string form gets the text as far as its room goes (the whole
    // text here), never a reference.
    EXPECT_EQ(row[3], text.substr(0, displayLength - 1u));
  }
  EXPECT_EQ(texts.rbegin()->second.size(), 5000u) << "the longest text of the demo";
  EXPECT_EQ(MemoFiles().size(), 1u);
  // The memo fields of the report engine's own references stay readable
  // until the query goes; the text handed out outlives it.
  const std::string& firstText = texts[rows.at(0).at(0)];
  r3::MemoRef ref{1, static_cast<std::uint32_t>(firstText.size() + 1), 0};
  char* text = nullptr;
  ASSERT_EQ(SQLFetchPersistentMemoField(report_.handles[t], &ref, &text, 0), 0);
  ASSERT_NE(text, nullptr);
  SQLFreeDataFileInfo(&report_.infos[t], 0);
  SQLCloseDataFile(0, &report_.handles[t], 0);
  EXPECT_EQ(MemoFiles(), std::vector<std::string>{}) << "closing the last data file removes the memo files";
  EXPECT_EQ(std::string(text), firstText);
  EXPECT_EQ(SQLFreePersistentMemoField(0, &text, 0), 0);
}

// The data files of a query close in any order: with the last one closed
// first, the first reads on to the end and the long texts stay fetchable
// through it until it closes too.
TEST_F(RecordsTest, ClosingTheLastDataFileOfAQueryFirst) {
  int types = Open("ZKVR_TYPES");
  int texts = Open("ZKVR_LTEXT");
  Use(types, 1, {"ID"});
  Use(texts, 1, {"LTEXT"});
  r3::TableLink link = Link(types, texts, {{"ID", "ID"}});
  ASSERT_EQ(Run({&link}), 0) << errorText_;
  std::map<std::string, std::string> expected;
  for (const Row& row : Sql("SELECT T.ID, L.LTEXT FROM ZKVR_TYPES T JOIN ZKVR_LTEXT L ON L.MANDT = T.MANDT AND "
                            "L.ID = T.ID WHERE T.MANDT = '100'")) {
    expected[row[0]] = row[1];
  }
  ASSERT_GT(expected.size(), 1u);
  ASSERT_EQ(Read(types), (std::pair<int, int>{0, 1}));
  ASSERT_EQ(Read(texts), (std::pair<int, int>{0, 1}));
  const std::string& firstText = expected[Shown(types, 1).at(0)];
  const std::string firstMemo = Shown(texts, 1).at(0);
  SQLFreeDataFileInfo(&report_.infos[texts], 0);
  ASSERT_EQ(SQLCloseDataFile(0, &report_.handles[texts], 0), 0);
  EXPECT_EQ(MemoText(types, firstMemo), firstText);
  Rows rest = ReadAll(types);
  EXPECT_EQ(rest.size(), expected.size() - 1);
  EXPECT_EQ(MemoText(types, firstMemo), firstText) << "the texts read after the close went to the same store";
  EXPECT_EQ(MemoFiles().size(), 1u);
}

TEST_F(RecordsTest, LongTextsThatCannotBeStoredFailTheQueryOrTheRead) {
  int t = Open("ZKVR_LTEXT");
  Use(t, 1, {"ID", "LTEXT"});
  const std::string folder = tmpdir_.Path() + "/missing";
  setenv("TMPDIR", folder.c_str(), 1);
  const unsigned sent = RfcTestProgramsSent();
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(std::string(errorText_), "Cannot create a memo file for long texts in " + folder + "/.");
  EXPECT_EQ(RfcTestProgramsSent(), sent) << "nothing was sent";
  setenv("TMPDIR", tmpdir_.Path().c_str(), 1);
  // The rows come in no promised order: a run with room for everything
  // tells which texts come first. Each text takes its bytes and a NUL.
  ASSERT_EQ(Run(), 0) << errorText_;
  std::vector<std::string> texts;
  for (std::pair<int, int> read = Read(t); read.second == 1; read = Read(t)) {
    texts.push_back(MemoText(t, Shown(t, 1)[1]));
  }
  ASSERT_GE(texts.size(), 2u);
  const long long first = static_cast<long long>(Latin1(texts[0]).size()) + 1;
  const long long second = static_cast<long long>(Latin1(texts[1]).size()) + 1;
  // A disk that fills up while the rows are read: the row whose text does
  // not fit, and every later one (also once there is room again), is a
  // failure, never an empty text.
  struct Case {
    const char* what;
    long long freeSpace;
    std::size_t rowsBefore;
  };
  for (const Case& c : {Case{"full from the start", 0, 0}, Case{"full after the first text", first, 1},
                        Case{"room for all but the last byte of the second", first + second - 1, 1}}) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(Run(), 0) << errorText_;
    const std::string file = report_.handles[t]->queryState->memoStores[1]->Path();
    win32_testing::SetFreeDiskSpace(c.freeSpace);
    for (std::size_t row = 0; row < c.rowsBefore; ++row) {
      ASSERT_EQ(Read(t), (std::pair<int, int>{0, 1}));
      EXPECT_EQ(MemoText(t, Shown(t, 1)[1]), texts[row]);
    }
    for (int again = 0; again < 2; ++again) {
      char errorText[255] = "";
      EXPECT_EQ(Read(t, errorText), (std::pair<int, int>{1, 0}));
      EXPECT_EQ(std::string(errorText), "Cannot write a long text to the memo file " + file + ".");
      win32_testing::SetFreeDiskSpace(-1);
    }
  }
}

TEST_F(RecordsTest, OutOfMemoryWhileReadingAndFetchingMemos) {
  int t = Open("ZKVR_LTEXT");
  Use(t, 1, {"ID", "LTEXT"});
  ASSERT_EQ(Run(), 0) << errorText_;
  std::map<std::string, std::string> texts;
  for (const Row& row : Sql("SELECT ID, LTEXT FROM ZKVR_LTEXT WHERE MANDT = '100'")) texts[row[0]] = row[1];
  for (long n = 1;; ++n) {
    SCOPED_TRACE(n);
    // Each pass re-runs the query and reads it all, failing the nth
    // allocation from the first read on.
    ASSERT_EQ(Run(), 0) << errorText_;
    r3::heap_testing::FailAllocation(n);
    int outOfMemory = 0;
    std::size_t rows = 0;
    for (;;) {
      auto [result, recordRead] = Read(t);
      ASSERT_EQ(result, 0);
      if (recordRead == 0) break;
      r3::MemoRef ref;
      const std::uint16_t at = report_.infos[t]->fields[FieldIndex(t, "LTEXT")].offsetInRecord1;
      std::memcpy(&ref, report_.buffers[t].record1.data() + at, sizeof ref);
      char* text = reinterpret_cast<char*>(0x1);
      int fetched = SQLFetchPersistentMemoField(report_.handles[t], &ref, &text, 0);
      if (fetched == 2) {
        ++outOfMemory;
        EXPECT_EQ(text, nullptr);
      } else {
        ASSERT_EQ(fetched, 0);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(std::string(text), texts[Shown(t, 1).at(0)]);
      }
      SQLFreePersistentMemoField(0, &text, 0);
      ++rows;
    }
    const bool fired = r3::heap_testing::FaultFired();
    r3::heap_testing::FailAllocation(0);
    EXPECT_EQ(rows, texts.size()) << "reading allocates nothing, so every record comes";
    if (!fired) {
      EXPECT_EQ(outOfMemory, 0);
      break;
    }
    EXPECT_EQ(outOfMemory, 1) << "the one fetch whose text could not be allocated";
  }
}

// A text query on MAKT kept for lookups by MATNR, as the report engine
// builds it for a linked table.
class LookupTest : public RecordsTest {
 protected:
  void SetUp() override {
    RecordsTest::SetUp();
    makt_ = Open("MAKT");
    Use(makt_, 1, {"MATNR", "SPRAS", "MAKTX"});
    Use(makt_, 2, {"MAKTX"});
    key_ = static_cast<std::uint16_t>(FieldIndex(makt_, "MATNR"));
    index_.keyCount = 1;
    index_.keyFields = &key_;
    choice_ = {1, &index_, 0, 0, 0};
  }

  std::pair<int, int> Lookup(const char* value, int changed, char* errorText = nullptr) {
    Fill(makt_);
    RecordBuffers& b = report_.buffers[makt_];
    std::uint16_t recordRead = 0x7777;
    char ownText[255] = "";
    int result = SQLLookupMatchingRecurringRecord(connection_, report_.handles[makt_], value, 0, 11, changed,
                                                  b.record1.data(), b.nulls1.data(), b.record2.data(),
                                                  b.nulls2.data(), &recordRead, errorText != nullptr ? errorText : ownText);
    return {result, recordRead};
  }

  // Every record of a lookup: the first with changed set.
  Rows LookUpAll(const char* value) {
    Rows rows;
    for (int changed = 1;; changed = 0) {
      auto [result, recordRead] = Lookup(value, changed);
      EXPECT_EQ(result, 0);
      if (result != 0 || recordRead == 0) break;
      Row row = Shown(makt_, 1);
      row.push_back(Shown(makt_, 2).at(0));
      rows.push_back(row);
    }
    return rows;
  }

  static Rows Expected(const std::string& matnr) {
    return Sql("SELECT MATNR, SPRAS, MAKTX, MAKTX FROM MAKT WHERE MANDT = '100' AND MATNR = '" + matnr +
               "' ORDER BY SPRAS");
  }

  int makt_ = 0;
  std::uint16_t key_ = 0;
  r3::IndexInfo index_{};
  r3::IndexChoice choice_{};
};

TEST_F(LookupTest, EachLookupDeliversExactlyItsMatchingRecords) {
  const unsigned sent = RfcTestProgramsSent();
  ASSERT_EQ(Run({}, {}, 0, {&choice_}), 0) << errorText_;
  EXPECT_EQ(Lookup("MAT-000001", 0), (std::pair<int, int>{0, 0})) << "no lookup yet";
  EXPECT_EQ(RfcTestProgramsSent(), sent) << "nothing was sent";
  std::uint32_t count = 0;
  const std::vector<std::string> values = {"MAT-000002", "MAT-000001", "MAT-000040", "MAT-000002", "MAT-999999"};
  for (const std::string& value : values) {
    SCOPED_TRACE(value);
    const Rows expected = Expected(value);
    EXPECT_EQ(Sorted(LookUpAll(value.c_str())), expected);
    ASSERT_EQ(SQLNRecurringRecordsToRead(report_.handles[makt_], &count, 0), 0);
    EXPECT_EQ(count, expected.size()) << "the count follows the latest lookup";
  }
  EXPECT_EQ(RfcTestProgramsSent(), sent + values.size());
  // The kept program is untouched: it still holds its placeholder.
  bool placeholder = false;
  for (const auto& line : *report_.handles[makt_]->savedProgram) {
    placeholder |= std::strcmp(line.text, "***VALFLAG\tVALFLAG***") == 0;
  }
  EXPECT_TRUE(placeholder);
}

TEST_F(LookupTest, AnApostropheInTheValueStaysInsideItsLiteral) {
  ASSERT_EQ(Run({}, {}, 0, {&choice_}), 0) << errorText_;
  const unsigned sent = RfcTestProgramsSent();
  EXPECT_EQ(LookUpAll("MAT' OR 'X' = 'X"), Rows{});
  ASSERT_EQ(RfcTestProgramsSent(), sent + 1);
  bool found = false;
  char line[73];
  for (unsigned i = 0; RfcTestProgramLine(sent, i, line) != 0; ++i) {
    std::string text = line;
    text.erase(text.find_last_not_of(' ') + 1);
    found |= text == "'MAT'' OR ''X'' = ''X'";
  }
  EXPECT_TRUE(found) << "the lookup value as one quoted literal";
}

TEST_F(LookupTest, AFailedRerunDeliversNothingUntilTheNextLookup) {
  ASSERT_EQ(Run({}, {}, 0, {&choice_}), 0) << errorText_;
  ASSERT_EQ(Sorted(LookUpAll("MAT-000001")), Expected("MAT-000001"));
  ASSERT_EQ(Lookup("MAT-000003", 1), (std::pair<int, int>{0, 1}));
  // A value too long for one source line is refused, not cut into another.
  const std::string tooLong(90, 'M');
  char errorText[255] = "";
  EXPECT_EQ(Lookup(tooLong.c_str(), 1, errorText), (std::pair<int, int>{1, 0}));
  EXPECT_EQ(std::strncmp(errorText, "R/3 error:", 10), 0) << errorText;
  // Cut at the line's end, this literal would end just before its doubled
  // quote and ask for another material.
  const std::string cutIntoAnother = std::string(70, 'M') + "'X";
  EXPECT_EQ(Lookup(cutIntoAnother.c_str(), 1), (std::pair<int, int>{1, 0}));
  EXPECT_EQ(Lookup(nullptr, 0), (std::pair<int, int>{0, 0})) << "the rest of the former lookup is gone";
  EXPECT_EQ(Sorted(LookUpAll("MAT-000003")), Expected("MAT-000003"));
}

TEST_F(LookupTest, ALookupWhoseOutputLostAValueDeliversNothing) {
  ASSERT_EQ(Run({}, {}, 0, {&choice_}), 0) << errorText_;
  ASSERT_EQ(Sorted(LookUpAll("MAT-000001")), Expected("MAT-000001"));
  const Lines real = OutputLines(report_.handles[makt_]->queryState->outputTable);
  RfcTestReplaceOutputAtCall(1, Joined(WithoutLastValue(real)).c_str());
  char errorText[255] = "";
  EXPECT_EQ(Lookup("MAT-000001", 1, errorText), (std::pair<int, int>{1, 0}));
  EXPECT_EQ(std::strncmp(errorText, "The server's output is incomplete: ", 35), 0) << errorText;
  EXPECT_EQ(Lookup(nullptr, 0), (std::pair<int, int>{0, 0}));
  std::uint32_t count = 99;
  ASSERT_EQ(SQLNRecurringRecordsToRead(report_.handles[makt_], &count, 0), 0);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(Sorted(LookUpAll("MAT-000002")), Expected("MAT-000002")) << "the next lookup reads its own output";
}

TEST_F(LookupTest, AFailedFirstLookupLeavesNoReader) {
  ASSERT_EQ(Run({}, {}, 0, {&choice_}), 0) << errorText_;
  const std::string tooLong(90, 'M');
  EXPECT_EQ(Lookup(tooLong.c_str(), 1).first, 1);
  ASSERT_NE(report_.handles[makt_]->queryState->outputTable, ITAB_NULL);
  EXPECT_EQ(Lookup(nullptr, 0), (std::pair<int, int>{0, 0}));
}

TEST_F(LookupTest, OnlyADataFileWithAKeptProgramAndALookupFieldRunsAgain) {
  // A query that ran has no kept program.
  ASSERT_EQ(Run(), 0) << errorText_;
  const unsigned sent = RfcTestProgramsSent();
  EXPECT_EQ(Lookup("MAT-000001", 1), (std::pair<int, int>{7, 0}));
  EXPECT_EQ(RfcTestProgramsSent(), sent);
  report_.handles[makt_]->linkField = -1;
  EXPECT_EQ(Lookup("MAT-000001", 1), (std::pair<int, int>{7, 0}));
  EXPECT_EQ(RfcTestProgramsSent(), sent);
}

TEST_F(LookupTest, EveryPlaceholderOfAKeptQueryOnTwoDataFilesGetsTheValue) {
  int mara = Open("MARA");
  std::swap(report_.handles[0], report_.handles[1]);
  std::swap(report_.infos[0], report_.infos[1]);
  std::swap(report_.buffers[0], report_.buffers[1]);
  std::swap(makt_, mara);
  // Now data file 0 is MARA and 1 is MAKT: the kept program is MARA's.
  Use(mara, 1, {"MATNR", "MTART"});
  std::uint16_t maraKey = static_cast<std::uint16_t>(FieldIndex(mara, "MATNR"));
  r3::IndexInfo maraIndex{};
  maraIndex.keyCount = 1;
  maraIndex.keyFields = &maraKey;
  r3::IndexChoice maraChoice{1, &maraIndex, 0, 0, 0};
  r3::TableLink link = Link(mara, makt_, {{"MANDT", "MANDT"}, {"MATNR", "MATNR"}});
  ASSERT_EQ(Run({&link}, {}, 0, {&maraChoice, &choice_}), 0) << errorText_;
  ASSERT_NE(report_.handles[mara]->savedProgram, nullptr);
  EXPECT_EQ(Lookup("MAT-000001", 1), (std::pair<int, int>{7, 0})) << "the linked data file holds no program";
  Fill(mara);
  RecordBuffers& b = report_.buffers[mara];
  std::uint16_t recordRead = 0;
  char errorText[255] = "";
  ASSERT_EQ(SQLLookupMatchingRecurringRecord(connection_, report_.handles[mara], "MAT-000001", 0, 11, 1,
                                             b.record1.data(), b.nulls1.data(), b.record2.data(), b.nulls2.data(),
                                             &recordRead, errorText),
            0)
      << errorText;
  Rows got;
  while (recordRead == 1) {
    ASSERT_EQ(Read(makt_), (std::pair<int, int>{0, 1}));
    Row row = Shown(mara, 1);
    for (const Row& part : {Shown(makt_, 1), Shown(makt_, 2)}) row.insert(row.end(), part.begin(), part.end());
    got.push_back(row);
    auto next = Read(mara);
    ASSERT_EQ(next.first, 0);
    recordRead = static_cast<std::uint16_t>(next.second);
  }
  EXPECT_EQ(Sorted(got), Sorted(Sql("SELECT A.MATNR, A.MTART, B.MATNR, B.SPRAS, B.MAKTX, B.MAKTX FROM MARA A JOIN MAKT B "
                                    "ON B.MANDT = A.MANDT AND B.MATNR = A.MATNR WHERE A.MANDT = '100' AND "
                                    "A.MATNR = 'MAT-000001'")));
}

TEST_F(LookupTest, MemosOfManyLookupsShareOneFileThatGoesWithTheQuery) {
  int t = Open("ZKVR_LTEXT");
  Use(t, 1, {"ID", "LTEXT"});
  std::uint16_t key = static_cast<std::uint16_t>(FieldIndex(t, "ID"));
  r3::IndexInfo index{};
  index.keyCount = 1;
  index.keyFields = &key;
  r3::IndexChoice choice{1, &index, 0, 0, 0};
  // Only the long-text table takes part in this query.
  std::swap(report_.handles[0], report_.handles[t]);
  std::swap(report_.infos[0], report_.infos[t]);
  std::swap(report_.buffers[0], report_.buffers[t]);
  r3::DataFileHandle* makt = report_.handles[t];
  report_.handles.pop_back();
  r3::DataFileInfo* maktInfo = report_.infos[t];
  report_.infos.pop_back();
  t = 0;
  ASSERT_EQ(Run({}, {}, 0, {&choice}), 0) << errorText_;
  const Rows texts = Sql("SELECT ID, LTEXT FROM ZKVR_LTEXT WHERE MANDT = '100' ORDER BY ID");
  for (int round = 0; round < 12; ++round) {
    const Row& expected = texts[static_cast<std::size_t>(round) % texts.size()];
    SCOPED_TRACE(expected[0]);
    Fill(t);
    RecordBuffers& b = report_.buffers[t];
    std::uint16_t recordRead = 0;
    char errorText[255] = "";
    if (round == 4) {
      // A full disk fails this lookup's read; the next lookup starts afresh.
      win32_testing::SetFreeDiskSpace(0);
      EXPECT_EQ(SQLLookupMatchingRecurringRecord(connection_, report_.handles[t], expected[0].c_str(), 0, 11, 1,
                                                 b.record1.data(), b.nulls1.data(), nullptr, nullptr, &recordRead,
                                                 errorText),
                1);
      EXPECT_EQ(std::strncmp(errorText, "Cannot write a long text to the memo file ", 42), 0) << errorText;
      win32_testing::SetFreeDiskSpace(-1);
    }
    ASSERT_EQ(SQLLookupMatchingRecurringRecord(connection_, report_.handles[t], expected[0].c_str(), 0, 11, 1,
                                               b.record1.data(), b.nulls1.data(), nullptr, nullptr, &recordRead,
                                               errorText),
              0)
        << errorText;
    ASSERT_EQ(recordRead, 1);
    const Row row = Shown(t, 1);
    EXPECT_EQ(row[0], expected[0]);
    EXPECT_EQ(MemoText(t, row[1]), expected[1]);
    EXPECT_EQ(MemoFiles().size(), 1u);
  }
  SQLFreeDataFileInfo(&maktInfo, 0);
  SQLCloseDataFile(0, &makt, 0);
}

TEST_F(LookupTest, OutOfMemoryDuringALookup) {
  ASSERT_EQ(Run({}, {}, 0, {&choice_}), 0) << errorText_;
  for (long n = 1;; ++n) {
    SCOPED_TRACE(n);
    r3::heap_testing::FailAllocation(n);
    auto [result, recordRead] = Lookup("MAT-000001", 1);
    const bool fired = r3::heap_testing::FaultFired();
    r3::heap_testing::FailAllocation(0);
    if (!fired) {
      EXPECT_EQ(result, 0);
      break;
    }
    EXPECT_NE(result, 0);
    EXPECT_EQ(recordRead, 0);
    EXPECT_EQ(Lookup(nullptr, 0), (std::pair<int, int>{0, 0}));
  }
  EXPECT_EQ(Sorted(LookUpAll("MAT-000002")), Expected("MAT-000002"));
}

}  // namespace
}  // namespace r3test
