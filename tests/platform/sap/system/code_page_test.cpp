// The logon code page: the file holds UTF-8, the runtime gets and gives
// Latin-1 bytes, and a character Latin-1 lacks arrives as "#".
#include <gtest/gtest.h>

#include "code_page.h"
#include "field_types.h"
#include "sqlite_db.h"
#include "system_admin.h"
#include "system_fixture.h"

namespace r3sim::testing {
namespace {

using abap::SqlValue;

TEST(CodePageTest, ConvertsBetweenUtf8AndLatin1) {
  struct Case {
    const char* name;
    std::string utf8;
    std::string latin1;
  } cases[] = {
      {"ASCII", "Hex bolt M6", "Hex bolt M6"},
      {"umlauts", "Dichtung f\xC3\xBCr Geh\xC3\xA4use", "Dichtung f\xFCr Geh\xE4use"},
      {"sharp s", "Ma\xC3\x9F", "Ma\xDF"},
      {"last Latin-1 character", "\xC3\xBF", "\xFF"},
      {"euro sign is not Latin-1", "5 \xE2\x82\xAC", "5 #"},
      {"four-byte character", "a\xF0\x9F\x94\xA7z", "a#z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Utf8ToLatin1(c.utf8), c.latin1);
    if (c.latin1.find('#') == std::string::npos) {
      EXPECT_EQ(Latin1ToUtf8(c.latin1), c.utf8);
    }
  }
  // Bytes that are no UTF-8 become one "#" each.
  const std::pair<std::string, std::string> broken[] = {
      {"a\xC3", "a#"},            // cut sequence
      {"\xC0\xAF", "##"},          // overlong "/"
      {"\xED\xA0\x80", "###"},     // surrogate
      {"\xFC\x80", "##"},          // no lead byte of UTF-8
      {"\xC3(", "#("},             // lead byte without its continuation
  };
  for (const auto& [in, out] : broken) EXPECT_EQ(Utf8ToLatin1(in), out);
}

TEST(CodePageTest, CharacterFieldsCutAtCharactersNotBytes) {
  abap::DictField text = MakeField("TEXT", "CHAR", 11);
  EXPECT_EQ(ConvertForField(text, SqlValue::OfText("Dichtung f\xC3\xBCr Geh\xC3\xA4use")).text,
            "Dichtung f\xC3\xBC");
  EXPECT_EQ(Utf8Prefix("Ma\xC3\x9F", 3), "Ma\xC3\x9F");
  EXPECT_EQ(Utf8Prefix("Ma\xC3\x9F", 2), "Ma");
}

std::vector<std::string> GermanTexts(SapSystem& system, const abap::SqlCondition& where) {
  abap::SelectQuery q;
  q.table = "MAKT";
  q.columns = {"MATNR", "MAKTX"};
  q.where = All({Eq("SPRAS", SqlValue::OfText("D")), where});
  q.orderByPrimaryKey = true;
  return Rows(system, Session("100", "DEMO"), q);
}

TEST(CodePageTest, DemoTextsReachTheRuntimeAsLatin1) {
  auto system = OpenDemo();
  ASSERT_TRUE(system);
  EXPECT_EQ(GermanTexts(*system, All({Eq("MATNR", SqlValue::OfText("MAT-000010"), ">="),
                                      Eq("MATNR", SqlValue::OfText("MAT-000012"), "<=")})),
            (std::vector<std::string>{"MAT-000010|Dichtung f\xFCr Geh\xE4use M6", "MAT-000011|Schmier\xF6l M6",
                                      "MAT-000012|K\xFChlmittel M6"}));
  // A Latin-1 value from the runtime finds the UTF-8 text in the file,
  // with = and with LIKE.
  EXPECT_EQ(GermanTexts(*system, Eq("MAKTX", SqlValue::OfText("Ma\xDF M6"))),
            std::vector<std::string>{"MAT-000002|Ma\xDF M6"});
  EXPECT_EQ(GermanTexts(*system, Like("MAKTX", "Schmier\xF6_ M6")),
            std::vector<std::string>{"MAT-000011|Schmier\xF6l M6"});
  // Data element texts, as C_DD_READ_FIELD reads them.
  auto land = system->ReadField("KNA1", "LAND1", "D");
  ASSERT_TRUE(land);
  EXPECT_EQ(land->fieldtext, "L\xE4nderschl\xFCssel");
}

TEST(CodePageTest, CharactersOutsideLatin1ArriveAsHash) {
  TempFolder folder;
  std::string path = folder.File("euro.r3s"), error;
  ASSERT_TRUE(CreateDemoSystem(path, 1, error)) << error;
  {
    Database db(path, Database::Mode::ReadWrite);
    db.Exec("UPDATE MAKT SET MAKTX = 'K\xC3\xBChlmittel 5 \xE2\x82\xAC' WHERE MANDT = '100' AND MATNR = 'MAT-000012' "
            "AND SPRAS = 'D'");
  }
  auto system = SapSystem::Open(path, error);
  ASSERT_TRUE(system) << error;
  EXPECT_EQ(GermanTexts(*system, Eq("MATNR", SqlValue::OfText("MAT-000012"))),
            std::vector<std::string>{"MAT-000012|K\xFChlmittel 5 #"});
}

}  // namespace
}  // namespace r3sim::testing
