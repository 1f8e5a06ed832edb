// Open SQL on a lean fixture system: translation of SELECTs, client
// handling, inactive tables, views, SAP LIKE patterns with and without
// ESCAPE, ordering, limits, typed results, and values that try to change
// the SQL.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "abap/getdata_runner.h"
#include "dictionary.h"
#include "field_types.h"
#include "open_sql.h"
#include "row_order.h"
#include "system_admin.h"
#include "program_fixtures.h"
#include "system_fixture.h"

namespace r3sim::testing {
namespace {

using abap::SelectQuery;
using abap::SqlCondition;
using abap::SqlValue;

SqlValue Text(const std::string& t) { return SqlValue::OfText(t); }

class OpenSqlTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new TempFolder();
    path_ = folder_->File("lean.r3s");
    std::string error;
    ASSERT_TRUE(CreateEmptySystem(path_, error)) << error;
    Database db(path_, Database::Mode::ReadWrite);
    db.Exec("INSERT INTO SIM_CLIENTS (MANDT) VALUES ('100'), ('200')");
    TableDefinition zt;
    zt.name = "ZT";
    zt.texts = {{"E", "Lean table"}};
    zt.fields = {KeyField("MANDT", "CLNT", 3), KeyField("K", "NUMC", 3), Field("NAME", "CHAR", 12),
                 Field("AMOUNT", "DEC", 9, 2), Field("QTY", "INT4", 10)};
    DefineTable(db, zt);
    TableDefinition view = zt;
    view.name = "ZV";
    view.tabclass = "VIEW";
    view.viewclass = "D";
    view.fields.resize(3);
    view.viewQuery = "SELECT MANDT, K, NAME FROM ZT WHERE QTY > 0";
    DefineTable(db, view);
    TableDefinition draft = zt;
    draft.name = "ZDRAFT";
    draft.active = false;
    DefineTable(db, draft);
    TableDefinition structure;
    structure.name = "ZSTRUC";
    structure.tabclass = "INTTAB";
    structure.fields = {Field("NAME", "CHAR", 12)};
    DefineTable(db, structure);
    db.Exec(
        "INSERT INTO ZT VALUES ('100', '001', 'ALPHA', '10.50', 5), ('100', '002', 'beta', '-3.00', 0),"
        "('100', '003', 'A_B%C', '100.00', 7), ('100', '004', 'ALPS', '9.99', 5),"
        "('100', '005', 'O''Neil; DROP', '2.00', 1), ('100', '006', 'A*?[', '0.00', 2),"
        "('200', '001', 'OTHER', '1.00', 1)");
    // Texts made of LIKE's wildcards and the escape character, and a pool
    // table, for the ESCAPE addition.
    TableDefinition texts;
    texts.name = "ZP";
    texts.texts = {{"E", "Pattern texts"}};
    texts.fields = {KeyField("MANDT", "CLNT", 3), KeyField("K", "NUMC", 3), Field("TEXT", "CHAR", 10)};
    DefineTable(db, texts);
    TableDefinition pool = texts;
    pool.name = "ZPOOLT";
    pool.tabclass = "POOL";
    pool.sqltab = "ZPOOL";
    DefineTable(db, pool);
    // One column of each dictionary type LIKE is asked about.
    TableDefinition kinds;
    kinds.name = "ZKINDS";
    kinds.texts = {{"E", "A column of every kind"}};
    kinds.fields = {KeyField("MANDT", "CLNT", 3), KeyField("K", "NUMC", 3),     Field("F_CHAR", "CHAR", 10),
                    Field("F_NUMC", "NUMC", 4),   Field("F_LANG", "LANG", 1),   Field("F_DATS", "DATS", 8),
                    Field("F_TIMS", "TIMS", 6),   Field("F_ACCP", "ACCP", 6),   Field("F_CUKY", "CUKY", 5),
                    Field("F_UNIT", "UNIT", 3),   Field("F_CURR", "CURR", 9, 2), Field("F_QUAN", "QUAN", 9, 3),
                    Field("F_DEC", "DEC", 9, 2),  Field("F_INT4", "INT4", 10),  Field("F_INT1", "INT1", 3),
                    Field("F_INT2", "INT2", 5),   Field("F_FLTP", "FLTP", 16, 16), Field("F_RAW", "RAW", 4)};
    kinds.fields[10].reftable = "ZKINDS";
    kinds.fields[10].reffield = "F_CUKY";
    kinds.fields[11].reftable = "ZKINDS";
    kinds.fields[11].reffield = "F_UNIT";
    DefineTable(db, kinds);
    db.Exec(
        "INSERT INTO ZKINDS VALUES ('100', '001', 'AB12', '1234', 'E', '20240115', '083000', '202401', 'JPY',"
        " 'KG', '1234.56', '12.500', '-7.25', 1234, 12, -12, 1.5, X'12AB')");
    db.Exec(
        "INSERT INTO ZP VALUES ('100', '001', '50%'), ('100', '002', '5000'), ('100', '003', 'A_B'),"
        "('100', '004', 'AXB'), ('100', '005', 'A#B'), ('100', '006', '##'), ('100', '007', 'a_b');"
        "INSERT INTO ZPOOLT VALUES ('100', '001', 'A_B')");
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }
  void SetUp() override {
    std::string error;
    system_ = SapSystem::Open(path_, error);
    ASSERT_TRUE(system_) << error;
  }

  static SelectQuery Query(std::vector<std::string> columns, std::optional<SqlCondition> where = std::nullopt,
                           std::vector<std::string> order = {"K"}) {
    SelectQuery q;
    q.table = "ZT";
    q.columns = std::move(columns);
    q.where = std::move(where);
    q.orderBy = std::move(order);
    return q;
  }

  static TempFolder* folder_;
  static std::string path_;
  std::unique_ptr<SapSystem> system_;
  abap::Session session_ = Session("100", "DEMO");
};

TempFolder* OpenSqlTest::folder_ = nullptr;
std::string OpenSqlTest::path_;

struct SelectCase {
  const char* name;
  SelectQuery query;
  std::vector<std::string> rows;
};

TEST_F(OpenSqlTest, SelectCasesReturnWhatOpenSqlReturns) {
  using K = SqlCondition::Kind;
  SelectQuery single = Query({"NAME"});
  single.single = true;
  SelectQuery upTo = Query({"K"});
  upTo.upTo = 2;
  SelectQuery count = Query({}, Eq("QTY", SqlValue::OfInteger(5)), {});
  count.countStar = true;
  SelectQuery distinct = Query({"QTY"}, std::nullopt, {"QTY"});
  distinct.distinct = true;
  SelectQuery byKey = Query({"K"}, std::nullopt, {});
  byKey.orderByPrimaryKey = true;
  SelectQuery view = Query({"NAME"});
  view.table = "ZV";

  const std::vector<SelectCase> cases = {
      {"field list in the logon client only", Query({"K", "NAME"}),
       {"001|ALPHA", "002|beta", "003|A_B%C", "004|ALPS", "005|O'Neil; DROP", "006|A*?["}},
      {"star gives every field typed", Query({}, Eq("K", Text("1"))), {"100|001|ALPHA|10.50|5"}},
      {"equal ignores trailing blanks of CHAR", Query({"K"}, Eq("NAME", Text("ALPHA     "))), {"001"}},
      {"LIKE with %", Query({"NAME"}, Like("NAME", "AL%")), {"ALPHA", "ALPS"}},
      {"LIKE is case-sensitive", Query({"NAME"}, Like("NAME", "al%")), {}},
      {"LIKE with _", Query({"NAME"}, Like("NAME", "ALP_")), {"ALPS"}},
      {"GLOB characters are literal", Query({"NAME"}, Like("NAME", "A*?[")), {"A*?["}},
      {"LIKE pattern characters in data match themselves too", Query({"NAME"}, Like("NAME", "A_B%")), {"A_B%C"}},
      {"NOT LIKE", Query({"NAME"}, Like("NAME", "A%", true)), {"beta", "O'Neil; DROP"}},
      {"decimal comparison is numeric", Query({"AMOUNT"}, Eq("AMOUNT", SqlValue::OfDecimal("9.99"), ">")),
       {"10.50", "100.00"}},
      {"decimal text host value", Query({"K"}, Eq("AMOUNT", Text("10.5"))), {"001"}},
      {"ORDER BY a decimal field", Query({"AMOUNT"}, std::nullopt, {"AMOUNT"}),
       {"-3.00", "0.00", "2.00", "9.99", "10.50", "100.00"}},
      {"ORDER BY PRIMARY KEY", byKey, {"001", "002", "003", "004", "005", "006"}},
      {"UP TO n ROWS", upTo, {"001", "002"}},
      {"SELECT SINGLE", single, {"ALPHA"}},
      {"COUNT(*)", count, {"2"}},
      {"DISTINCT", distinct, {"0", "1", "2", "5", "7"}},
      {"AND OR NOT and brackets",
       Query({"NAME"}, All({All({Eq("QTY", SqlValue::OfInteger(5)), Eq("QTY", SqlValue::OfInteger(7))}, K::Or),
                            All({Eq("NAME", Text("ALPS"))}, K::Not)})),
       {"ALPHA", "A_B%C"}},
      {"NE and <=", Query({"K"}, All({Eq("QTY", SqlValue::OfInteger(0), "<>"), Eq("QTY", Text("2"), "<=")})),
       {"005", "006"}},
      {"a condition on the client cannot leave the client", Query({"K"}, Eq("MANDT", Text("200"))), {}},
      {"a view is read in the logon client", view,
       {"ALPHA", "A_B%C", "ALPS", "O'Neil; DROP", "A*?["}},
  };
  for (const SelectCase& c : cases) {
    EXPECT_EQ(Rows(*system_, session_, c.query), c.rows) << c.name;
  }
  EXPECT_EQ(Rows(*system_, Session("200", "DEMO"), Query({"NAME"})), std::vector<std::string>{"OTHER"});
}

TEST_F(OpenSqlTest, ValuesComeBackInTheirFieldsTypes) {
  auto cursor = system_->Select(session_, Query({"K", "NAME", "AMOUNT", "QTY"}, Eq("K", Text("001"))));
  std::vector<SqlValue> row;
  ASSERT_TRUE(cursor->Next(row));
  ASSERT_EQ(row.size(), 4u);
  EXPECT_EQ(row[0].kind, SqlValue::Kind::Text);
  EXPECT_EQ(row[2].kind, SqlValue::Kind::Decimal);
  EXPECT_EQ(row[3].kind, SqlValue::Kind::Integer);
  EXPECT_EQ(cursor->Columns()[2].inttype, 'P');
  EXPECT_EQ(cursor->Columns()[2].decimals, 2);
  EXPECT_FALSE(cursor->Next(row));
}

TEST_F(OpenSqlTest, ObjectsThatAreNotActiveTablesAreRefused) {
  struct Refused {
    const char* name;
    SelectQuery query;
  };
  SelectQuery inactive = Query({});
  inactive.table = "ZDRAFT";
  SelectQuery unknown = Query({});
  unknown.table = "NO_SUCH_TABLE";
  SelectQuery structure = Query({}, std::nullopt, {});
  structure.table = "ZSTRUC";
  SelectQuery own = Query({}, std::nullopt, {});
  own.table = "SIM_USERS";  // the stand-in's own tables are not in the dictionary
  const std::vector<Refused> cases = {
      {"inactive table", inactive},
      {"unknown table", unknown},
      {"structure", structure},
      {"stand-in table", own},
      {"unknown column", Query({"NOPE"})},
      {"unknown column in WHERE", Query({"K"}, Eq("NOPE", Text("1")))},
      {"unknown ORDER BY column", Query({"K"}, std::nullopt, {"NOPE"})},
      {"value that is no number", Query({"K"}, Eq("QTY", Text("12abc")))},
  };
  for (const Refused& c : cases) {
    EXPECT_THROW(system_->Select(session_, c.query), abap::SystemFailure) << c.name;
  }
  EXPECT_FALSE(system_->LookupStructure("ZDRAFT"));
}

// Values an attacker controls travel as bound parameters: the SQL text is
// the same whatever the value, and the value matches only itself.
TEST_F(OpenSqlTest, HostileValuesNeverChangeTheSql) {
  const std::vector<std::string> hostile = {
      "O'Neil; DROP", "' OR '1'='1", "%", "_", "x\"; DELETE FROM ZT; --", "SELECT * FROM SIM_USERS",
      "1) OR (1=1", "'; DROP TABLE ZT; --",
  };
  std::optional<abap::DictStructure> zt = system_->LookupStructure("ZT");
  ASSERT_TRUE(zt);
  CompiledSelect benign = CompileSelect(*zt, session_, Query({"K"}, Eq("NAME", Text("ALPHA"))));
  CompiledSelect benignLike = CompileSelect(*zt, session_, Query({"K"}, Like("NAME", "ALPHA")));
  for (const std::string& value : hostile) {
    CompiledSelect compare = CompileSelect(*zt, session_, Query({"K"}, Eq("NAME", Text(value))));
    EXPECT_EQ(compare.sql, benign.sql) << value;
    CompiledSelect like = CompileSelect(*zt, session_, Query({"K"}, Like("NAME", value)));
    EXPECT_EQ(like.sql, benignLike.sql) << value;
    std::vector<std::string> expected;
    if (value == "O'Neil; DROP") expected = {"005"};
    EXPECT_EQ(Rows(*system_, session_, Query({"K"}, Eq("NAME", Text(value)))), expected) << value;
  }
  // A hostile identifier is refused, not quoted into the statement.
  EXPECT_THROW(system_->Select(session_, Query({"K\" FROM SIM_USERS --"})), abap::SystemFailure);
  SelectQuery table = Query({"K"});
  table.table = "ZT; DROP TABLE ZT";
  EXPECT_THROW(system_->Select(session_, table), abap::SystemFailure);
  SelectQuery all = Query({}, std::nullopt, {});
  all.countStar = true;
  EXPECT_EQ(Rows(*system_, session_, all), std::vector<std::string>{"6"});
}

// LIKE ... ESCAPE in programs, with what a real system answers: the rows
// found (their keys joined by ";"), or a syntax error or a runtime error.
TEST_F(OpenSqlTest, LikeWithEscapeAsARealSystemAnswersIt) {
  using Status = abap::GetdataOutcome::Status;
  struct Case {
    const char* select;  // the select statement, into table t
    Status status;
    const char* keys;
  };
  const Case cases[] = {
      {"select k from zp into table t where text like '50#%' escape '#'.", Status::Ok, "001;"},
      {"select k from zp into table t where text like '50%'.", Status::Ok, "001;002;"},
      {"select k from zp into table t where text like 'A#_B' escape '#'.", Status::Ok, "003;"},
      {"select k from zp into table t where text like 'A_B'.", Status::Ok, "003;004;005;"},
      {"select k from zp into table t where text like 'A#B'.", Status::Ok, "005;"},
      {"select k from zp into table t where text like '####' escape '#'.", Status::Ok, "006;"},
      {"select k from zp into table t where text not like '%#%%' escape '#'.", Status::Ok,
       "002;003;004;005;006;007;"},
      {"select k from zp into table t where text like 'A!_B' escape '!'.", Status::Ok, "003;"},
      {"select k from zp into table t where text like 'A#_B' escape e.", Status::Ok, "003;"},
      {"select k from zp into table t where text like 'a#_%   ' escape '#'.", Status::Ok, "007;"},
      {"select k from zpoolt into table t where text like 'A_B'.", Status::Ok, "001;"},
      // The escape character before any other character, or at the end.
      {"select k from zp into table t where text like 'A#B' escape '#'.", Status::RuntimeError, ""},
      {"select k from zp into table t where text like '50#' escape '#'.", Status::RuntimeError, ""},
      // ESCAPE takes one character, after LIKE only, and not on a pool table.
      {"select k from zp into table t where text like 'A#_B' escape '##'.", Status::CompileError, ""},
      {"select k from zp into table t where text like 'A#_B' escape two.", Status::CompileError, ""},
      {"select k from zp into table t where text = 'A' escape '#'.", Status::CompileError, ""},
      {"select k from zpoolt into table t where text like 'A#_B' escape '#'.", Status::RuntimeError, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.select);
    const std::string program = std::string("program probe.\n") +
                                "FORM getdata tables datatab structure zqdtab1024.\n"
                                "data: e(1) value '#', two(2) value '##', keys(1024).\n"
                                "data: begin of t occurs 0, k(3) type n, end of t.\n" +
                                c.select + "\n" +
                                "loop at t. concatenate keys t-k ';' into keys. endloop.\n"
                                "datatab-text = keys. append datatab.\n"
                                "endform.\n";
    const abap::GetdataOutcome out = abap::RunGetdata(r3test::ProgramLines(program), session_, system_.get());
    ASSERT_EQ(out.status, c.status) << out.message;
    if (c.status != Status::Ok) continue;
    ASSERT_EQ(out.datatab.size(), 1u);
    // Without ORDER BY the rows come in the database's order.
    std::vector<std::string> keys;
    for (std::size_t at = 0; at + 4 <= out.datatab[0].size() && out.datatab[0][at] != ' '; at += 4) {
      keys.push_back(out.datatab[0].substr(at, 4));
    }
    std::sort(keys.begin(), keys.end());
    std::string sorted;
    for (const std::string& key : keys) sorted += key;
    EXPECT_EQ(sorted, c.keys);
  }
}

// Sets the shuffle seed's environment variable for one scope, and puts
// back what was there.
class ShuffleSeedVariable {
 public:
  explicit ShuffleSeedVariable(const char* value) {
    if (const char* old = std::getenv(kShuffleSeedVariable)) saved_ = old;
    if (value != nullptr) setenv(kShuffleSeedVariable, value, 1);
    else unsetenv(kShuffleSeedVariable);
  }
  ~ShuffleSeedVariable() {
    if (saved_) setenv(kShuffleSeedVariable, saved_->c_str(), 1);
    else unsetenv(kShuffleSeedVariable);
  }

 private:
  std::optional<std::string> saved_;
};

// Without ORDER BY a real database promises no order; with a seed the rows
// come in the seed's order, and SELECT SINGLE and UP TO n ROWS take the
// first of it. An ORDER BY keeps its order.
TEST_F(OpenSqlTest, RowsWithoutOrderByComeInTheSeedsOrder) {
  auto withSeed = [&](const char* seed) {
    ShuffleSeedVariable variable(seed);
    std::string error;
    std::unique_ptr<SapSystem> system = SapSystem::Open(path_, error);
    EXPECT_TRUE(system) << error;
    return system;
  };
  const std::unique_ptr<SapSystem> keyOrder = withSeed(nullptr);
  const std::unique_ptr<SapSystem> shuffled = withSeed("2025");
  const std::unique_ptr<SapSystem> other = withSeed("7");
  ASSERT_TRUE(keyOrder && shuffled && other);
  auto sorted = [](std::vector<std::string> rows) {
    std::sort(rows.begin(), rows.end());
    return rows;
  };
  const SelectQuery unordered = Query({"K"}, std::nullopt, {});
  const std::vector<std::string> keys = Rows(*keyOrder, session_, unordered);
  ASSERT_EQ(keys, (std::vector<std::string>{"001", "002", "003", "004", "005", "006"}));
  const std::vector<std::string> rows = Rows(*shuffled, session_, unordered);
  EXPECT_NE(rows, keys);
  EXPECT_EQ(sorted(rows), keys) << "the same rows";
  EXPECT_EQ(Rows(*withSeed("2025"), session_, unordered), rows) << "the same seed, the same order";
  EXPECT_NE(Rows(*other, session_, unordered), rows) << "another seed, another order";

  SelectQuery single = unordered;
  single.single = true;
  SelectQuery upTo = unordered;
  upTo.upTo = 2;
  SelectQuery byKey = unordered;
  byKey.orderByPrimaryKey = true;
  SelectQuery distinct = Query({"QTY"}, std::nullopt, {});
  distinct.distinct = true;
  SelectQuery view = Query({"K"}, std::nullopt, {});
  view.table = "ZV";
  struct Case {
    const char* name;
    SelectQuery query;
    std::vector<std::string> expected;
    bool asSet;  // compare sorted: the order is the seed's, the rows are these
  };
  const Case cases[] = {
      {"SELECT SINGLE takes the first row of the seed's order", single, {rows[0]}, false},
      {"UP TO n ROWS takes the first n", upTo, {rows[0], rows[1]}, false},
      {"ORDER BY a column keeps its order", Query({"K"}), keys, false},
      {"ORDER BY PRIMARY KEY keeps its order", byKey, keys, false},
      {"DISTINCT", distinct, {"0", "1", "2", "5", "7"}, true},
      {"a view", view, {"001", "003", "004", "005", "006"}, true},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> got = Rows(*shuffled, session_, c.query);
    EXPECT_EQ(c.asSet ? sorted(got) : got, c.expected) << c.name;
  }
}

TEST_F(OpenSqlTest, TheShuffleSeedComesFromTheVariableElseTheSystemSetting) {
  const SelectQuery unordered = Query({"K"}, std::nullopt, {});
  auto rowsOf = [&](const char* variable) {
    ShuffleSeedVariable set(variable);
    std::string error;
    std::unique_ptr<SapSystem> system = SapSystem::Open(path_, error);
    EXPECT_TRUE(system) << error;
    return system ? Rows(*system, session_, unordered) : std::vector<std::string>{};
  };
  const std::vector<std::string> keys = rowsOf(nullptr);
  const std::vector<std::string> seeded = rowsOf("2025");
  ASSERT_NE(seeded, keys);
  TempFolder folder;
  const std::string copy = folder.File("copy.r3s");
  std::filesystem::copy_file(path_, copy);
  std::string error;
  ASSERT_TRUE(SetShuffleSeed(copy, 2025, error)) << error;
  {
    ShuffleSeedVariable none(nullptr);
    auto system = SapSystem::Open(copy, error);
    ASSERT_TRUE(system) << error;
    EXPECT_EQ(Rows(*system, session_, unordered), seeded) << "the system setting";
  }
  {
    ShuffleSeedVariable empty("");
    auto system = SapSystem::Open(copy, error);
    ASSERT_TRUE(system) << error;
    EXPECT_EQ(Rows(*system, session_, unordered), seeded) << "an empty variable leaves the setting";
  }
  {
    ShuffleSeedVariable wins("7");
    auto system = SapSystem::Open(copy, error);
    ASSERT_TRUE(system) << error;
    EXPECT_NE(Rows(*system, session_, unordered), seeded) << "the variable wins";
  }
  ASSERT_TRUE(SetShuffleSeed(copy, std::nullopt, error)) << error;
  {
    ShuffleSeedVariable none(nullptr);
    auto system = SapSystem::Open(copy, error);
    ASSERT_TRUE(system) << error;
    EXPECT_EQ(Rows(*system, session_, unordered), keys) << "no setting: key order";
  }
  // A value that is no seed keeps the system from opening, and says which.
  {
    ShuffleSeedVariable junk("12abc");
    EXPECT_FALSE(SapSystem::Open(copy, error));
    EXPECT_NE(error.find(kShuffleSeedVariable), std::string::npos) << error;
  }
  {
    Database db(copy, Database::Mode::ReadWrite);
    db.Exec("INSERT INTO SIM_INFO (NAME, VALUE) VALUES ('SHUFFLE_SEED', '-1')");
  }
  ShuffleSeedVariable none(nullptr);
  EXPECT_FALSE(SapSystem::Open(copy, error));
  EXPECT_NE(error.find("SHUFFLE_SEED"), std::string::npos) << error;
}

TEST(ShuffleSeedTest, ASeedIsADecimalNumberBelowTwoToTheSixtyThird) {
  const std::pair<const char*, std::optional<std::uint64_t>> cases[] = {
      {"0", 0},     {"2025", 2025},           {"9223372036854775807", 9223372036854775807ULL},
      {"", {}},     {"9223372036854775808", {}}, {"-1", {}}, {"+1", {}}, {" 1", {}}, {"1e3", {}}, {"0x10", {}},
  };
  for (const auto& [text, seed] : cases) EXPECT_EQ(ParseShuffleSeed(text), seed) << text;
}

// LIKE on each kind of column, with what a real system answers: the
// character-like dictionary types match their text, every other column is
// a syntax error.
TEST_F(OpenSqlTest, LikeOnEachKindOfColumnAsARealSystemAnswersIt) {
  using Status = abap::GetdataOutcome::Status;
  struct Case {
    const char* where;
    Status status;
    const char* keys;
  };
  const Case cases[] = {
      {"f_char like 'AB%'", Status::Ok, "001;"},
      {"f_numc like '12%'", Status::Ok, "001;"},
      {"mandt like '1%'", Status::Ok, "001;"},
      {"f_lang like 'E'", Status::Ok, "001;"},
      {"f_dats like '202401%'", Status::Ok, "001;"},
      {"f_tims like '08%'", Status::Ok, "001;"},
      {"f_accp like '2024%'", Status::Ok, "001;"},
      {"f_cuky like 'J%'", Status::Ok, "001;"},
      {"f_unit not like 'K%'", Status::Ok, ""},
      {"f_curr like '1234%'", Status::CompileError, ""},
      {"f_quan like '12%'", Status::CompileError, ""},
      {"f_dec not like '-7%'", Status::CompileError, ""},
      {"f_int4 like '12%'", Status::CompileError, ""},
      {"f_int1 like '1_'", Status::CompileError, ""},
      {"f_int2 like '%'", Status::CompileError, ""},
      {"f_fltp like '1%'", Status::CompileError, ""},
      {"f_raw like '12%'", Status::CompileError, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    const std::string program = std::string("program probe.\n") +
                                "FORM getdata tables datatab structure zqdtab1024.\n"
                                "data: keys(1024).\n"
                                "data: begin of t occurs 0, k(3) type n, end of t.\n"
                                "select k from zkinds into table t where " + c.where + ".\n" +
                                "loop at t. concatenate keys t-k ';' into keys. endloop.\n"
                                "datatab-text = keys. append datatab.\n"
                                "endform.\n";
    const abap::GetdataOutcome out = abap::RunGetdata(r3test::ProgramLines(program), session_, system_.get());
    ASSERT_EQ(out.status, c.status) << out.message;
    if (c.status != Status::Ok) {
      EXPECT_NE(out.message.find("LIKE is not possible"), std::string::npos) << out.message;
      continue;
    }
    ASSERT_EQ(out.datatab.size(), 1u);
    EXPECT_EQ(TrimRight(out.datatab[0]), c.keys);
  }
}

TEST(SapPatternTest, TranslatesToGlobWithGlobCharactersEscaped) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Z%", "Z*"}, {"A_C", "A?C"}, {"%", "*"}, {"A*B", "A[*]B"}, {"Q?", "Q[?]"}, {"[X]", "[[]X]"},
      {"Z%   ", "Z*"},  // trailing blanks of a CHAR host variable do not count
  };
  for (const auto& [sap, glob] : cases) EXPECT_EQ(SapPatternToGlob(sap), glob) << sap;
  const std::vector<std::pair<std::string, std::string>> escaped = {
      {"50#%", "50%"}, {"A#_B%", "A_B*"}, {"##", "#"}, {"#%*#_?", "%[*]_[?]"}, {"#__", "_?"},
  };
  for (const auto& [sap, glob] : escaped) EXPECT_EQ(SapPatternToGlob(sap, "#"), glob) << sap;
  for (const char* refused : {"A#B", "50#", "#", "## #"}) {
    EXPECT_THROW(SapPatternToGlob(refused, "#"), abap::SystemFailure) << refused;
  }
}

}  // namespace
}  // namespace r3sim::testing
