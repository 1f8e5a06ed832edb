// Letters of the logon code page: German descriptions arrive as their
// Latin-1 bytes, whatever the logon language, and a filter with such a
// letter is sent as it is.
#include <gtest/gtest.h>

#include <cstring>

#include "dictionary_system.h"
#include "system/sqlite_db.h"

namespace r3test {
namespace {

// Gives a data element a German-only text for the life of the object.
class GermanOnlyText {
 public:
  GermanOnlyText(const char* rollname, const char* utf8Text) : rollname_(rollname) {
    r3sim::Database db(DemoSystemPath(), r3sim::Database::Mode::ReadWrite);
    r3sim::Statement read = db.Prepare("SELECT DDTEXT FROM DD04T WHERE ROLLNAME = ? AND DDLANGUAGE = 'D'");
    read.BindText(1, rollname_);
    if (read.Step()) saved_ = read.Text(0);
    Set(db, utf8Text);
  }
  ~GermanOnlyText() {
    r3sim::Database db(DemoSystemPath(), r3sim::Database::Mode::ReadWrite);
    Set(db, saved_);
  }

 private:
  void Set(r3sim::Database& db, const std::string& text) {
    r3sim::Statement write = db.Prepare("UPDATE DD04T SET DDTEXT = ? WHERE ROLLNAME = ? AND DDLANGUAGE = 'D'");
    write.BindText(1, text);
    write.BindText(2, rollname_);
    write.Step();
  }
  std::string rollname_;
  std::string saved_;
};

// The description the report engine gets for one field of a table.
std::string Description(r3::SapConnection* connection, const char* table, const char* field) {
  char name[80];
  std::strcpy(name, table);
  std::uint16_t recognised = 0;
  r3::DataFileHandle* handle = nullptr;
  char errorText[255] = "";
  EXPECT_EQ(SQLOpenDataFileIfRecognizedVer19(connection, 0, name, 0, 0, &recognised, &handle, errorText), 0)
      << errorText;
  std::string text = "<none>";
  r3::DataFileInfo* info = nullptr;
  if (handle != nullptr && SQLFetchDataFileInfo(handle, 0, &info, 0) == 0) {
    for (std::uint16_t i = 0; i < info->fieldCount; ++i) {
      if (std::strcmp(info->fields[i].name, field) == 0) text = info->fields[i].description;
    }
    SQLFreeDataFileInfo(&info, 0);
  }
  SQLCloseDataFile(0, &handle, 0);
  return text;
}

using CodePageTest = DictionaryTest;

TEST_F(CodePageTest, GermanDescriptionsArriveAsLatin1Bytes) {
  GermanOnlyText text("ZKVR_CHAR", "Zeichenfeld f\u00fcr Gr\u00f6\u00dfen");
  for (const char* language : {"D", "E"}) {
    SCOPED_TRACE(language);
    r3::SapConnection* connection = LogOn(kUser, kPassword, language);
    ASSERT_NE(connection, nullptr);
    EXPECT_EQ(Description(connection, "ZKVR_TYPES", "F_CHAR"), "Zeichenfeld f\xFCr Gr\xF6\xDF" "en");
    LogOff(connection);
  }
  r3::SapConnection* german = LogOn(kUser, kPassword, "D");
  ASSERT_NE(german, nullptr);
  EXPECT_EQ(Description(german, "KNA1", "LAND1"), "L\xE4nderschl\xFCssel");
  EXPECT_EQ(Description(german, "KNA1", "LAND1"), FieldText("KNA1", "LAND1", "D"));
  LogOff(german);
}

TEST_F(CodePageTest, FilterWithAGermanLetterIsSentAsItIs) {
  r3::SapConnection* connection = LogOn(kUser, kPassword, "D");
  ASSERT_NE(connection, nullptr);
  r3::TableListOptions options{};
  options.includeTables = 1;
  std::strcpy(options.nameFilter, "zkvr_unitt%\xe4");
  char* names[50] = {};
  std::uint16_t flags[50] = {};
  std::int32_t count = 0;
  char errorText[255] = "";
  ASSERT_EQ(SQLFetchTableNameListVer19(connection, 0, names, flags, 50, &count, &options, errorText), 0) << errorText;
  // Only ASCII letters change case; the letter of the code page stays.
  EXPECT_STREQ(options.nameFilter, "ZKVR_UNITT%\xe4");
  EXPECT_EQ(count, 0);
  EXPECT_EQ(SentProgram(0)[12], "    AS4LOCAL EQ 'A'    AND TABNAME LIKE 'ZKVR_UNITT%\xe4'");
  SQLFreeTableNameList(names, count, nullptr);

  std::strcpy(options.nameFilter, "ZKVR_UNITT");
  ASSERT_EQ(SQLFetchTableNameListVer19(connection, 0, names, flags, 50, &count, &options, errorText), 0) << errorText;
  ASSERT_EQ(count, 1);
  EXPECT_STREQ(names[0], "ZKVR_UNITT-Ma\xDF" "einheitentexte");
  SQLFreeTableNameList(names, count, nullptr);
  LogOff(connection);
}

}  // namespace
}  // namespace r3test
