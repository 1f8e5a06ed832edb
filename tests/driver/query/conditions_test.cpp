// The record selection as where conditions: for tables (select) and for the
// key and data fields of ABAP data clusters, as the lines they write.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "query/cluster_read_form.h"
#include "query/selection_conditions.h"
#include "query_fixture.h"

namespace query_test {
namespace {

// One range of string bounds; null for an open bound.
struct Bounds {
  const char* low;
  const char* high;
  bool lowInclusive = true;
  bool highInclusive = true;
};

// A condition whose ranges and values live as long as it does.
struct Condition {
  std::string table;
  std::string field;
  std::vector<r3::ValueRange> ranges;
  r3::SelectionCondition record;

  Condition(const char* tableName, const char* fieldName, bool include, std::vector<Bounds> bounds,
            std::uint16_t valueType = 11)
      : table(tableName), field(fieldName) {
    for (const Bounds& b : bounds) {
      ranges.push_back({b.low, static_cast<std::int16_t>(b.lowInclusive ? 1 : 0), b.high,
                        static_cast<std::int16_t>(b.highInclusive ? 1 : 0)});
    }
    std::memset(&record, 0, sizeof record);
    record.tableName = table.c_str();
    record.fieldName = field.c_str();
    record.valueType = valueType;
    record.include = include ? 1 : 0;
    record.rangeCount = static_cast<std::uint16_t>(ranges.size());
    record.ranges = ranges.data();
  }
};

class ConditionsTest : public ::testing::Test {
 protected:
  TestDataFile mara{"MARA",
                    {{"MANDT", 'C', 3}, {"MATNR", 'C', 18}, {"WERKS", 'C', 4}, {"NETPR", 'P', 7}, {"NOTE", 'C', 132}},
                    r3::kTransparentTable,
                    true};
  TestDataFile makt{"MAKT", {{"MATNR", 'C', 18}, {"MAKTX", 'C', 40}}};
  TestQuery query{&mara, &makt};

  // The lines that conditions write for data file t; result is the writer's.
  Lines Write(int t, std::vector<Condition*> conditions, int expectedResult = 0) {
    std::vector<r3::SelectionCondition*> records;
    for (Condition* c : conditions) records.push_back(c != nullptr ? &c->record : nullptr);
    r3::ProgramLines lines;
    char errorText[255] = "";
    EXPECT_EQ(r3::AppendSelectionConditions(
                  t, {.dataFiles = query.dataFiles, .infos = query.infos, .conditions = records}, lines, errorText),
              expectedResult)
        << errorText;
    lastError = errorText;
    return LinesOf(lines);
  }
  std::string lastError;
};

TEST_F(ConditionsTest, OneConditionPerShape) {
  struct Case {
    const char* name;
    Condition condition;
    Lines lines;
  };
  const Case cases[] = {
      {"equality", {"MARA", "MATNR", true, {{"ABC", "ABC"}}}, {"MATNR", " = ", "'ABC'"}},
      {"field named in other letters is written as the table names it",
       {"mara", "matnr", true, {{"ABC", "ABC"}}}, {"MATNR", " = ", "'ABC'"}},
      {"inequality", {"MARA", "MATNR", false, {{"ABC", "ABC"}}}, {"MATNR", " <> ", "'ABC'"}},
      {"pattern", {"MARA", "MATNR", true, {{"VELDRIX_LIKEAB*C?", "VELDRIX_LIKEAB*C?"}}},
       {"MATNR", " LIKE", "'AB%C_'"}},
      {"pattern with a backslash", {"MARA", "MATNR", true, {{"VELDRIX_LIKEA\\*B", "VELDRIX_LIKEA\\*B"}}},
       {"MATNR", " LIKE", "'A*B'"}},
      {"excluded prefix", {"MARA", "MATNR", false, {{"VELDRIX_STARTWITHAB", "VELDRIX_STARTWITHAB"}}},
       {"MATNR", " NOT LIKE", "'AB%'"}},
      {"a % or _ that is itself is escaped", {"MARA", "WERKS", true, {{"VELDRIX_LIKE1_0*", "VELDRIX_LIKE1_0*"}}},
       {"WERKS", " LIKE", "'1#_0%'", "ESCAPE '#'"}},
      {"excluded, with the escape character itself",
       {"MARA", "MATNR", false, {{"VELDRIX_STARTWITH#50%", "VELDRIX_STARTWITH#50%"}}},
       {"MATNR", " NOT LIKE", "'##50#%%'", "ESCAPE '#'"}},
      {"quotes stay inside the literal", {"MARA", "MATNR", true, {{"O'NEIL", "O'NEIL"}}},
       {"MATNR", " = ", "'O''NEIL'"}},
      {"Latin-1 letters as they are", {"MARA", "MATNR", true, {{"M\xDCLLER", "M\xDCLLER"}}},
       {"MATNR", " = ", "'M\xDCLLER'"}},
      {"inclusive range", {"MARA", "WERKS", true, {{"1000", "2000"}}},
       {"WERKS", " >= ", "'1000'", "AND", "WERKS", " <= ", "'2000'"}},
      {"exclusive bounds", {"MARA", "WERKS", true, {{"1000", "2000", false, false}}},
       {"WERKS", " > ", "'1000'", "AND", "WERKS", " < ", "'2000'"}},
      {"excluded range", {"MARA", "WERKS", false, {{"1000", "2000"}}},
       {"( ", "WERKS", " < ", "'1000'", "OR", "WERKS", " > ", "'2000'", ") "}},
      {"excluded range, bounds not inclusive", {"MARA", "WERKS", false, {{"1000", "2000", false, false}}},
       {"( ", "WERKS", " <= ", "'1000'", "OR", "WERKS", " >= ", "'2000'", ") "}},
      {"two ranges: equality or lower bound", {"MARA", "WERKS", true, {{"1000", "1000"}, {"3000", nullptr, false}}},
       {"( ", "WERKS", " = ", "'1000'", "OR", "WERKS", " > ", "'3000'", ") "}},
      {"two excluded ranges", {"MARA", "WERKS", false, {{"1000", "1000"}, {nullptr, "0500"}}},
       {"( ", "WERKS", " <> ", "'1000'", "AND", "WERKS", " > ", "'0500'", ") "}},
      {"two ranges with both bounds are bracketed", {"MARA", "WERKS", true, {{"1", "2"}, {"5", "6"}}},
       {"( ", "( ", "WERKS", " >= ", "'1'", "AND", "WERKS", " <= ", "'2'", ") ", "OR", "( ", "WERKS",
        " >= ", "'5'", "AND", "WERKS", " <= ", "'6'", ") ", ") "}},
      {"only an upper bound", {"MARA", "WERKS", true, {{nullptr, "2000", true, false}}},
       {"WERKS", " < ", "'2000'"}},
      {"a range without bounds is skipped", {"MARA", "WERKS", true, {{nullptr, nullptr}, {"1", "1"}}},
       {"( ", "WERKS", " = ", "'1'", ") "}},
      {"no usable range", {"MARA", "WERKS", true, {{nullptr, nullptr}}}, {}},
      {"no ranges", {"MARA", "WERKS", true, {}}, {}},
      {"the client field is left out", {"MARA", "MANDT", true, {{"100", "100"}}}, {}},
      {"a table not in the query", {"MARC", "WERKS", true, {{"1", "1"}}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Condition condition = c.condition;
    condition.record.ranges = condition.ranges.data();
    condition.record.tableName = condition.table.c_str();
    condition.record.fieldName = condition.field.c_str();
    EXPECT_EQ(Write(0, {&condition}), c.lines);
  }
}

TEST_F(ConditionsTest, NumbersTakeTheFieldsType) {
  const double times100 = 123450.0;
  Condition packed("MARA", "NETPR", true, {}, 6);
  packed.ranges.push_back({&times100, 1, &times100, 1});
  packed.record.ranges = packed.ranges.data();
  packed.record.rangeCount = 1;
  EXPECT_EQ(Write(0, {&packed}), (Lines{"NETPR", " = ", "'1234.5'"}));
  const double low = 250007.0, high = 251118.0;  // 2500.07 and 2511.18: neither a double exactly
  Condition bounds("MARA", "NETPR", true, {}, 7);
  bounds.ranges.push_back({&low, 1, &high, 1});
  bounds.record.ranges = bounds.ranges.data();
  bounds.record.rangeCount = 1;
  EXPECT_EQ(Write(0, {&bounds}), (Lines{"NETPR", " >= ", "'2500.07'", "AND", "NETPR", " <= ", "'2511.18'"}));
}

TEST_F(ConditionsTest, ConditionsOfOneTableJoinedByAnd) {
  Condition first("MARA", "MATNR", true, {{"A", "A"}});
  Condition other("MAKT", "MAKTX", true, {{"B", "B"}});
  Condition second("MARA", "WERKS", false, {{"1", "1"}});
  EXPECT_EQ(Write(0, {&first, nullptr, &other, &second}),
            (Lines{"MATNR", " = ", "'A'", "AND", "WERKS", " <> ", "'1'"}));
  EXPECT_EQ(Write(1, {&first, &other}), (Lines{"MAKTX", " = ", "'B'"}));
}

TEST_F(ConditionsTest, RefusedConditions) {
  Condition unknown("MARA", "NOSUCH", true, {{"A", "A"}});
  Condition injected("MARA", "MATNR = MATNR OR MATNR", true, {{"A", "A"}});
  const std::string tooLong(71, 'x');  // 73 characters with its quotes
  Condition longValue("MARA", "NOTE", true, {{tooLong.c_str(), tooLong.c_str()}});
  Condition lineBreak("MARA", "MATNR", true, {{"A\nB", "A\nB"}});
  // Cut at 255 characters, the literal would end after ABC: a pattern of other rows.
  const std::string cut = std::string(230, 'a') + "VELDRIX_LIKEABCDEFGHIJK'*";
  Condition cutPattern("MARA", "MATNR", true, {{cut.c_str(), cut.c_str()}});
  const double infinite = std::numeric_limits<double>::infinity();
  Condition infiniteBound("MARA", "NETPR", true, {}, 7);
  infiniteBound.ranges.push_back({&infinite, 1, nullptr, 0});
  infiniteBound.record.ranges = infiniteBound.ranges.data();
  infiniteBound.record.rangeCount = 1;
  for (Condition* c : {&unknown, &injected, &longValue, &lineBreak, &cutPattern, &infiniteBound}) {
    SCOPED_TRACE(c->field);
    Write(0, {c}, 1);  // the caller discards what was written
    EXPECT_FALSE(lastError.empty());
  }
  const std::string fits(70, 'x');  // 72 characters: one whole source line
  Condition longest("MARA", "NOTE", true, {{fits.c_str(), fits.c_str()}});
  EXPECT_EQ(Write(0, {&longest}), (Lines{"NOTE", " = ", "'" + fits + "'"}));
}

// The database compares a value converted to its column's type: a text
// longer than its character field would be cut to the field and select the
// rows of another value.
TEST_F(ConditionsTest, TextsLongerThanTheirFieldAreRefused) {
  struct Case {
    const char* name;
    Bounds bounds;
    bool include;
    Lines written;  // empty: refused
  };
  const Case cases[] = {
      {"equal to a longer text", {"10001", "10001"}, true, {}},
      {"unequal to a longer text", {"10001", "10001"}, false, {}},
      {"below a longer text", {nullptr, "10001"}, true, {}},
      {"from a longer text", {"10001", "2000"}, true, {}},
      {"the field's whole length", {"1000", "1000"}, true, {"WERKS", " = ", "'1000'"}},
      {"trailing blanks are no characters", {"1000  ", "1000  "}, true, {"WERKS", " = ", "'1000  '"}},
      {"a doubled quote is one character", {"10'0", "10'0"}, true, {"WERKS", " = ", "'10''0'"}},
      {"a pattern is no value", {"VELDRIX_LIKE1*0000", "VELDRIX_LIKE1*0000"}, true, {"WERKS", " LIKE", "'1%0000'"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Condition condition("MARA", "WERKS", c.include, {c.bounds});
    const Lines written = Write(0, {&condition}, c.written.empty() ? 1 : 0);
    if (c.written.empty()) {
      EXPECT_NE(lastError.find("longer than the field WERKS of MARA, which holds 4 characters"), std::string::npos)
          << lastError;
    } else {
      EXPECT_EQ(written, c.written);
    }
  }
}

// A pool table allows no ESCAPE: a pattern that needs it is refused, any
// other is written as on every table.
TEST(PoolConditionsTest, PatternsWithoutEscapes) {
  TestDataFile pool{"ZUNITT", {{"MANDT", 'C', 3}, {"MSEHT", 'C', 10}}, r3::kPoolTable, true};
  TestQuery query{&pool};
  Condition plain("ZUNITT", "MSEHT", true, {{"VELDRIX_LIKEkg*", "VELDRIX_LIKEkg*"}});
  Condition escaped("ZUNITT", "MSEHT", false, {{"VELDRIX_LIKE*%", "VELDRIX_LIKE*%"}});
  for (Condition* c : {&plain, &escaped}) {
    r3::SelectionCondition* records[] = {&c->record};
    r3::ProgramLines lines;
    char errorText[255] = "";
    const int result = r3::AppendSelectionConditions(
        0, {.dataFiles = query.dataFiles, .infos = query.infos, .conditions = records}, lines, errorText);
    if (c == &plain) {
      EXPECT_EQ(result, 0) << errorText;
      EXPECT_EQ(LinesOf(lines), (Lines{"MSEHT", " LIKE", "'kg%'"}));
    } else {
      EXPECT_EQ(result, 1);
      EXPECT_NE(std::string(errorText).find("pool table"), std::string::npos) << errorText;
    }
  }
}

// A pattern matches text. On a field of any other type it is refused before
// anything is sent: on a table the server refuses LIKE there, and in a data
// cluster CP would match the text form of a number (blanks before it, the
// sign after it), not the number the user sees.
TEST(PatternFieldTypesTest, APatternOnAFieldThatIsNotACharacterFieldIsRefused) {
  const std::pair<char, bool> types[] = {{'C', true},  {'N', true},  {'D', true},  {'T', true},
                                         {'P', false}, {'$', false}, {'I', false}, {'F', false},
                                         {'X', false}, {'b', false}, {'s', false}};
  for (const auto& [type, accepted] : types) {
    SCOPED_TRACE(type);
    const std::pair<const char*, const char*> patterns[] = {{"VELDRIX_LIKE12*", "12*"},
                                                            {"VELDRIX_STARTWITH12", "12"}};
    for (const auto& [value, shown] : patterns) {
      SCOPED_TRACE(value);
      Condition table("ZT", "F", true, {{value, value}});
      Condition cluster("CL Z", "F", false, {{value, value}});
      TestDataFile zt{"ZT", {{"MANDT", 'C', 3}, {"F", type, 8}}, r3::kTransparentTable, true};
      TestDataFile clusterFile{"CL Z", {{"F", type, 8}}};
      clusterFile.MakeCluster("DBTAB", "XY", "PIECE", 'T', "REFSTRUC", "", 0);
      TestQuery tables{&zt};
      TestQuery clusters{&clusterFile};
      r3::SelectionCondition* onTable[] = {&table.record};
      r3::SelectionCondition* onCluster[] = {&cluster.record};
      r3::ProgramLines lines;
      char tableError[255] = "";
      char clusterError[255] = "";
      EXPECT_EQ(r3::AppendSelectionConditions(
                    0, {.dataFiles = tables.dataFiles, .infos = tables.infos, .conditions = onTable}, lines, tableError),
                accepted ? 0 : 1);
      EXPECT_EQ(r3::AppendClusterConditions(
                    0, {.dataFiles = clusters.dataFiles, .infos = clusters.infos, .conditions = onCluster}, lines, 0,
                    clusterError),
                accepted ? 0 : 1);
      if (accepted) continue;
      EXPECT_EQ(std::string(tableError), std::string("The pattern '") + shown +
                                             "' cannot be used on the field F of ZT, which is not a character "
                                             "field: a pattern matches text only.");
      EXPECT_NE(std::string(clusterError).find("on the field F of CL Z, which is not a character field"),
                std::string::npos)
          << clusterError;
    }
  }
}

// Clusters: key fields by number inside the loop over the keys, data
// fields by the piece's form.
class ClusterConditionsTest : public ::testing::Test {
 protected:
  TestDataFile cluster{"CL RESULTS", {{"KEY", 'C', 12}, {"NAME", 'C', 10}, {"AMOUNT", 'P', 8}, {"SEQNR", 'N', 5}}};

  Lines Write(char pieceClass, bool keyMode, Condition& condition, int expectedResult = 0) {
    if (cluster.handle()->cluster == nullptr) cluster.MakeCluster("DBTAB", "XY", "PIECE", pieceClass, "REFSTRUC", "", 1);
    cluster.handle()->cluster->pieceClass[0] = pieceClass;
    TestQuery query{&cluster};
    r3::SelectionCondition* records[] = {&condition.record};
    r3::ProgramLines lines;
    char errorText[255] = "";
    EXPECT_EQ(r3::AppendClusterConditions(0, {.dataFiles = query.dataFiles, .infos = query.infos, .conditions = records},
                                          lines, keyMode ? 1 : 0, errorText),
              expectedResult)
        << errorText;
    return LinesOf(lines);
  }
};

TEST_F(ClusterConditionsTest, ReferencesByModeAndPieceClass) {
  Condition amount("CL RESULTS", "AMOUNT", true, {{"5", "5"}});
  Condition key("CL RESULTS", "key", true, {{"K2", "K2"}});
  Condition pattern("CL RESULTS", "NAME", true, {{"VELDRIX_LIKEAB*C?", "VELDRIX_LIKEAB*C?"}});
  Condition noPrefix("CL RESULTS", "NAME", false, {{"VELDRIX_STARTWITHA_", "VELDRIX_STARTWITHA_"}});
  Condition range("CL RESULTS", "AMOUNT", true, {{"1", "9"}});
  struct Case {
    const char* name;
    char pieceClass;
    bool keyMode;
    Condition* condition;
    Lines lines;
  };
  const Case cases[] = {
      {"data field of a structure", 'S', false, &amount, {"clustdata-AMOUNT", " = ", "'5'"}},
      {"data field of a table", 'T', false, &amount, {"AMOUNT", " = ", "'5'"}},
      {"data field of a single-field piece", 'B', false, &amount, {"clustdata-field1", " = ", "'5'"}},
      {"data field in key mode", 'T', true, &amount, {}},
      {"key field, named as the table names it", 'T', true, &key, {"0", " = ", "'K2'"}},
      {"key field in data mode", 'S', false, &key, {}},
      {"pattern: letters keep their case", 'T', false, &pattern, {"NAME", "CP", "'#A#B*#C+'"}},
      {"excluded prefix: an underscore is itself", 'S', false, &noPrefix, {"clustdata-NAME", "NP", "'#A_*'"}},
      {"range", 'T', false, &range, {"AMOUNT", " >= ", "'1'", "AND", "AMOUNT", " <= ", "'9'"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Write(c.pieceClass, c.keyMode, *c.condition), c.lines);
  }
}

TEST_F(ClusterConditionsTest, UnknownFieldIsRefused) {
  Condition unknown("CL RESULTS", "AMOUNT) OR (1", true, {{"5", "5"}});
  Write('T', false, unknown, 1);
  Write('T', true, unknown, 1);
}

// The program converts a value it compares with a numeric-text field to a
// number: one that is none would end it with CONVT_NO_NUMBER.
TEST_F(ClusterConditionsTest, NumericTextFieldsTakeNumbersOnly) {
  struct Case {
    const char* name;
    Condition condition;
    int result;
  };
  const Case cases[] = {
      {"digits", {"CL RESULTS", "SEQNR", true, {{"00002", "00002"}}}, 0},
      {"a number with blanks and a sign", {"CL RESULTS", "SEQNR", false, {{" 2-", " 2-"}}}, 0},
      {"a pattern compares as text", {"CL RESULTS", "SEQNR", true, {{"VELDRIX_LIKE0*", "VELDRIX_LIKE0*"}}}, 0},
      {"letters", {"CL RESULTS", "SEQNR", true, {{"ABC", "ABC"}}}, 1},
      {"a bound of letters", {"CL RESULTS", "SEQNR", true, {{"00001", "0000X"}}}, 1},
      {"a lower bound alone", {"CL RESULTS", "SEQNR", false, {{"1 2", nullptr}}}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Condition condition = c.condition;
    condition.record.ranges = condition.ranges.data();
    condition.record.tableName = condition.table.c_str();
    condition.record.fieldName = condition.field.c_str();
    Write('S', false, condition, c.result);
  }
}

}  // namespace
}  // namespace query_test
