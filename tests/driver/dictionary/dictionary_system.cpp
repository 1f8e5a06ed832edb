// The demo system's answers by SQL, and reading back what it received.
#include "dictionary_system.h"

#include <algorithm>
#include <cstring>

#include "system/sqlite_db.h"

namespace r3test {
namespace {

r3sim::Database Open() { return r3sim::Database(DemoSystemPath(), r3sim::Database::Mode::ReadOnly); }

bool Matches(const std::string& pattern, const std::string& group) {
  if (pattern == "*") return true;
  if (!pattern.empty() && pattern.back() == '*') return group.rfind(pattern.substr(0, pattern.size() - 1), 0) == 0;
  return pattern == group;
}

bool MayDisplay(r3sim::Database& db, const std::string& user, std::string group) {
  if (group.empty()) group = "&NC&";
  r3sim::Statement grants = db.Prepare(
      "SELECT DICBERCLS FROM SIM_TABU_DIS WHERE MANDT = '100' AND BNAME = ? AND ACTVT IN ('03', '*')");
  grants.BindText(1, user);
  while (grants.Step()) {
    if (Matches(grants.Text(0), group)) return true;
  }
  return false;
}

// The data element text of a field: the language, else any, else none.
std::string ElementText(r3sim::Database& db, const std::string& rollname, const std::string& language,
                        bool& found) {
  r3sim::Statement text = db.Prepare(
      "SELECT DDTEXT FROM DD04T WHERE ROLLNAME = ? AND AS4LOCAL = 'A' "
      "ORDER BY DDLANGUAGE = ? DESC LIMIT 1");
  text.BindText(1, rollname);
  text.BindText(2, language);
  found = text.Step();
  return found ? text.Text(0) : "";
}

}  // namespace

r3::SapConnection* DictionaryTest::LogOn(const char* user, const char* password, const char* language,
                                         bool withDialogs) {
  const std::string options = std::string("Client=100;Sys=DEV;SysNum=0;Lang=") + language + ";";
  r3::ServerLogonRecord record = Record(options.c_str(), user);
  r3::SapConnection* connection = nullptr;
  char passwordBuffer[32];
  std::strcpy(passwordBuffer, password);
  char errorText[255] = "";
  EXPECT_EQ(SQLLogOnSQLServerVer16(&record, &connection, passwordBuffer, 1, errorText), 0) << errorText;
  if (connection != nullptr && withDialogs) connection->silent = 0;
  return connection;
}

std::vector<std::string> DictionaryTest::SentProgram(unsigned index) {
  std::vector<std::string> lines;
  char line[73];
  for (unsigned i = 0; RfcTestProgramLine(index, i, line) != 0; ++i) {
    std::string text = line;
    text.erase(text.find_last_not_of(' ') + 1);
    lines.push_back(text);
  }
  return lines;
}

std::vector<ListEntry> DictionaryTest::ExpectedTables(const std::string& user, const std::string& language,
                                                      const std::vector<std::string>& classes, bool views) {
  r3sim::Database db = Open();
  r3sim::Statement tables = db.Prepare(
      "SELECT L.TABNAME, COALESCE((SELECT DDTEXT FROM DD02T T WHERE T.TABNAME = L.TABNAME AND T.AS4LOCAL = 'A' "
      "  ORDER BY T.DDLANGUAGE = ? DESC LIMIT 1), ''), L.TABCLASS, L.VIEWCLASS, COALESCE(D.CCLASS, '') "
      "FROM DD02L L LEFT JOIN TDDAT D ON D.TABNAME = L.TABNAME WHERE L.AS4LOCAL = 'A' ORDER BY L.TABNAME");
  tables.BindText(1, language);
  std::vector<ListEntry> expected;
  while (tables.Step()) {
    const std::string tableClass = tables.Text(2);
    const bool wanted = std::find(classes.begin(), classes.end(), tableClass) != classes.end() ||
                        (views && tableClass == "VIEW" && tables.Text(3) == "D");
    if (wanted && MayDisplay(db, user, tables.Text(4))) expected.push_back({tables.Text(0), Latin1(tables.Text(1))});
  }
  return expected;
}

std::vector<ListEntry> DictionaryTest::ExpectedClusters(const std::string& user, const std::string& language) {
  r3sim::Database db = Open();
  r3sim::Statement clusters = db.Prepare(
      "SELECT C.DISPNAME, CASE WHEN C.PIECECLASS = 'B' THEN '' ELSE COALESCE(("
      "  SELECT DDTEXT FROM DD02T WHERE TABNAME = C.REFTAB AND AS4LOCAL = 'A' "
      "  ORDER BY DDLANGUAGE = ? DESC LIMIT 1), '') END, COALESCE(D.CCLASS, '') "
      "FROM ZCLUSTDATA C LEFT JOIN TDDAT D ON D.TABNAME = C.DBNAME ORDER BY C.DISPNAME");
  clusters.BindText(1, language);
  std::vector<ListEntry> expected;
  while (clusters.Step()) {
    if (MayDisplay(db, user, clusters.Text(2))) expected.push_back({"CL " + clusters.Text(0), Latin1(clusters.Text(1))});
  }
  return expected;
}

std::vector<ExpectedField> DictionaryTest::ExpectedFields(const std::string& table, const std::string& language) {
  r3sim::Database db = Open();
  r3sim::Statement fields = db.Prepare(
      "SELECT FIELDNAME, INTTYPE, INTLEN, DATATYPE, ROLLNAME FROM DD03L "
      "WHERE TABNAME = ? AND AS4LOCAL = 'A' ORDER BY POSITION");
  fields.BindText(1, table);
  std::vector<ExpectedField> expected;
  while (fields.Step()) {
    bool found = false;
    std::string text = ElementText(db, fields.Text(4), language, found);
    if (!found) text = fields.Text(0);
    const char type = fields.Text(3) == "CURR" ? '$' : fields.Text(1).empty() ? ' ' : fields.Text(1)[0];
    expected.push_back({fields.Text(0), type, std::stoi(fields.Text(2)), Latin1(text)});
  }
  return expected;
}

std::string DictionaryTest::FieldText(const std::string& table, const std::string& field,
                                      const std::string& language) {
  for (const ExpectedField& f : ExpectedFields(table, language)) {
    if (f.name == field) return f.text;
  }
  return "";
}

std::vector<ListEntry> Entries(char** names, std::int32_t count) {
  std::vector<ListEntry> entries;
  for (std::int32_t i = 0; i < count; ++i) {
    const std::string text = names[i] != nullptr ? names[i] : "<null>";
    const std::size_t dash = text.find('-');
    entries.push_back({text.substr(0, dash), dash == std::string::npos ? "" : text.substr(dash + 1)});
  }
  return entries;
}

}  // namespace r3test
