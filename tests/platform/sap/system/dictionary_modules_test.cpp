// The dictionary as programs see it: LookupStructure, the function module
// RFC_GET_STRUCTURE_DEFINITION and C_DD_READ_FIELD.
#include <gtest/gtest.h>

#include "dictionary.h"
#include "system_admin.h"
#include "system_fixture.h"

namespace r3sim::testing {
namespace {

using abap::SqlValue;

abap::FunctionResult Definition(SapSystem& system, const std::string& table) {
  abap::FunctionCall call;
  call.name = "RFC_GET_STRUCTURE_DEFINITION";
  call.exporting = {{"TABNAME", SqlValue::OfText(table)}};
  return system.CallFunction(Session("100", "DEMO"), call);
}

TEST(DictionaryModulesTest, StructureDefinitionGivesOffsetsLengthsAndTypes) {
  auto system = OpenDemo();
  ASSERT_TRUE(system);
  abap::FunctionResult r = Definition(*system, "ZKVR_TYPES");
  ASSERT_EQ(r.exception, "");
  ASSERT_EQ(r.tables.size(), 1u);
  const auto& fields = r.tables[0];
  EXPECT_EQ(fields.name, "FIELDS");
  ASSERT_EQ(fields.fields.size(), 7u);  // the line of RFC_FIELDS
  EXPECT_EQ(fields.fields[6].name, "EXID");
  // name, offset, internal length, decimals, ABAP type; I, F and s aligned.
  const std::vector<std::tuple<std::string, long long, long long, long long, std::string>> expected = {
      {"MANDT", 0, 3, 0, "C"},  {"ID", 3, 4, 0, "N"},      {"F_CHAR", 7, 10, 0, "C"}, {"F_NUMC", 17, 8, 0, "N"},
      {"F_DATS", 25, 8, 0, "D"}, {"F_TIMS", 33, 6, 0, "T"}, {"F_DEC", 39, 8, 2, "P"},  {"F_INT4", 48, 4, 0, "I"},
      {"F_FLTP", 56, 8, 16, "F"}, {"F_RAW", 64, 4, 0, "X"}, {"F_INT1", 68, 1, 0, "b"}, {"F_INT2", 70, 2, 0, "s"},
  };
  ASSERT_EQ(fields.rows.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    const auto& row = fields.rows[i];
    const auto& [name, offset, length, decimals, exid] = expected[i];
    EXPECT_EQ(row[0].text, "ZKVR_TYPES");
    EXPECT_EQ(row[1].text, name);
    EXPECT_EQ(row[2].integer, static_cast<long long>(i + 1));
    EXPECT_EQ(row[3].integer, offset) << name;
    EXPECT_EQ(row[4].integer, length) << name;
    EXPECT_EQ(row[5].integer, decimals) << name;
    EXPECT_EQ(row[6].text, exid) << name;
  }
  ASSERT_EQ(r.importing.size(), 1u);
  EXPECT_EQ(r.importing[0].first, "TABLENGTH");
  EXPECT_EQ(r.importing[0].second.integer, 72);  // 72 is a multiple of F's alignment 8
}

TEST(DictionaryModulesTest, StructureDefinitionOfViewsAndStructuresAndMissingOnes) {
  auto system = OpenDemo();
  ASSERT_TRUE(system);
  EXPECT_EQ(Definition(*system, "ZKVR_MATV").tables[0].rows.size(), 6u);
  EXPECT_EQ(Definition(*system, "ZQDTAB1024").importing[0].second.integer, 1024);
  EXPECT_EQ(Definition(*system, "ZPAY_RESULT").tables[0].rows[1][6].text, "P");
  EXPECT_EQ(Definition(*system, "ZKVR_DRAFT").exception, "TABLE_NOT_ACTIVE");
  EXPECT_EQ(Definition(*system, "NO_SUCH_TABLE").exception, "TABLE_NOT_ACTIVE");
  EXPECT_EQ(Definition(*system, "").exception, "TABLE_NOT_ACTIVE");
}

TEST(DictionaryModulesTest, LookupKnowsTablesViewsStructuresAndTheDictionaryItself) {
  auto system = OpenDemo();
  ASSERT_TRUE(system);
  const std::vector<std::tuple<std::string, std::string, bool>> cases = {
      {"MARA", "TRANSP", true},     {"ZKVR_MATV", "VIEW", true}, {"ZKVR_UNITT", "POOL", true},
      {"BSEG", "CLUSTER", true},    {"DFIES", "INTTAB", false},  {"RFC_FIELDS", "INTTAB", false},
      {"ZQDTAB1024", "INTTAB", false}, {"DD02V", "VIEW", false}, {"DD03L", "TRANSP", false},
      {"TFDIR", "TRANSP", false},   {"ZCLUSTDATA", "TRANSP", false},
  };
  for (const auto& [name, tabclass, client] : cases) {
    auto s = system->LookupStructure(name);
    ASSERT_TRUE(s) << name;
    EXPECT_EQ(s->tabclass, tabclass) << name;
    EXPECT_EQ(s->clientDependent, client) << name;
  }
  auto ltext = system->LookupStructure("ZKVR_LTEXT");
  ASSERT_TRUE(ltext);
  EXPECT_EQ(ltext->fields[2].datatype, "INT2");
  EXPECT_EQ(ltext->fields[3].datatype, "LCHR");
  EXPECT_EQ(ltext->fields[3].intlen, 5000);
}

TEST(DictionaryModulesTest, ReadFieldGivesTheTextInTheLanguageAsked) {
  auto system = OpenDemo();
  ASSERT_TRUE(system);
  struct Case {
    const char* table;
    const char* field;
    const char* language;
    const char* text;
    char inttype;
    int intlen;
    const char* datatype;
  };
  const Case cases[] = {
      {"MAKT", "MAKTX", "E", "Material description", 'C', 40, "CHAR"},
      {"MAKT", "MAKTX", "D", "Materialkurztext", 'C', 40, "CHAR"},
      {"VBAK", "NETWR", "E", "Net value", 'P', 8, "CURR"},
      {"ZKVR_TYPES", "F_INT2", "E", "", 's', 2, "INT2"},  // German text only
      {"ZKVR_TYPES", "F_INT2", "D", "Zwei-Byte-Ganzzahl", 's', 2, "INT2"},
      {"ZPAY_HEADER", "PERNR", "E", "Personnel number", 'N', 8, "NUMC"},
  };
  for (const Case& c : cases) {
    auto f = system->ReadField(c.table, c.field, c.language);
    ASSERT_TRUE(f) << c.table << "-" << c.field;
    EXPECT_EQ(f->field.name, c.field);
    EXPECT_EQ(f->fieldtext, c.text) << c.table << "-" << c.field << " " << c.language;
    EXPECT_EQ(f->field.inttype, c.inttype);
    EXPECT_EQ(f->field.intlen, c.intlen);
    EXPECT_EQ(f->field.datatype, c.datatype);
  }
  EXPECT_FALSE(system->ReadField("MAKT", "NOPE", "E"));
  EXPECT_FALSE(system->ReadField("ZKVR_DRAFT", "ID", "E"));
}

TEST(DictionaryModulesTest, FunctionsNotInTfdirDoNotExist) {
  auto system = OpenDemo();
  ASSERT_TRUE(system);
  EXPECT_TRUE(system->FunctionExists("RFC_GET_STRUCTURE_DEFINITION"));
  EXPECT_FALSE(system->FunctionExists("Z_NO_SUCH_MODULE"));
  abap::FunctionCall call;
  call.name = "Z_NO_SUCH_MODULE";
  EXPECT_THROW(system->CallFunction(Session("100", "DEMO"), call), abap::SystemFailure);
}

}  // namespace
}  // namespace r3sim::testing

namespace r3sim::testing {
namespace {

// A table added by hand with SQL only, as the README shows, is a table of
// the system: INTTYPE and INTLEN follow from the data type.
TEST(DictionaryModulesTest, TableAddedWithPlainSqlIsVisible) {
  TempFolder folder;
  std::string path = folder.File("hand.r3s"), error;
  ASSERT_TRUE(CreateDemoSystem(path, 1, error)) << error;
  {
    Database db(path, Database::Mode::ReadWrite);
    db.Exec(
        "CREATE TABLE ZSHIP (MANDT TEXT NOT NULL, SHIPID TEXT NOT NULL, WEIGHT TEXT NOT NULL DEFAULT '0.000',"
        " PRIMARY KEY (MANDT, SHIPID));"
        "INSERT INTO DD02L (TABNAME, AS4LOCAL, AS4VERS, TABCLASS) VALUES ('ZSHIP', 'A', '0000', 'TRANSP');"
        "INSERT INTO DD03L (TABNAME, FIELDNAME, AS4LOCAL, AS4VERS, POSITION, KEYFLAG, ROLLNAME, DATATYPE, LENG,"
        " DECIMALS) VALUES ('ZSHIP', 'MANDT', 'A', '0000', '0001', 'X', 'MANDT', 'CLNT', '000003', '000000'),"
        " ('ZSHIP', 'SHIPID', 'A', '0000', '0002', 'X', 'ZSHIPID', 'CHAR', '000010', '000000'),"
        " ('ZSHIP', 'WEIGHT', 'A', '0000', '0003', '', 'ZWEIGHT', 'QUAN', '000013', '000003');"
        "INSERT INTO ZSHIP VALUES ('100', 'S-1', '12.500'), ('200', 'S-2', '1.000');");
  }
  auto system = SapSystem::Open(path, error);
  ASSERT_TRUE(system) << error;
  auto s = system->LookupStructure("ZSHIP");
  ASSERT_TRUE(s);
  EXPECT_TRUE(s->clientDependent);
  EXPECT_EQ(s->fields[2].inttype, 'P');
  EXPECT_EQ(s->fields[2].intlen, 7);
  abap::SelectQuery q;
  q.table = "ZSHIP";
  EXPECT_EQ(Rows(*system, Session("100", "DEMO"), q), std::vector<std::string>{"100|S-1|12.500"});
}

}  // namespace
}  // namespace r3sim::testing
