// r3report end to end on a demo system of its own: the table list, field
// descriptions, joined and looked-up queries compared with SQL on the
// system file, saved reports, and the driver's refusal of a wrong password.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "demo_system.h"

namespace {

using Row = std::vector<std::string>;
using Rows = std::vector<Row>;

// A scratch folder of the test process for standard error and saved
// reports, beside the demo system of the tests.
class Scratch {
 public:
  static const Scratch& Get() {
    static Scratch scratch;
    return scratch;
  }
  const std::string& folder() const { return folder_; }
  ~Scratch() {
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }

 private:
  Scratch() {
    char folder[] = "/tmp/r3report-XXXXXX";
    if (mkdtemp(folder) != nullptr) folder_ = folder;
  }
  std::string folder_;
};

struct Result {
  int status = -1;
  std::string out, err;
};

std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Runs r3report with the arguments; the password comes from the environment.
Result R3report(const std::vector<std::string>& args, const std::string& password = "demo",
                const std::string& system = r3test::DemoSystemPath()) {
  const std::string errors = Scratch::Get().folder() + "/stderr.txt";
  // Programs on another system than the demo one stay out of the program
  // trace: abaplint checks them against the demo system's dictionary.
  const std::string trace = system == r3test::DemoSystemPath() ? "" : " R3SIM_TRACE=";
  std::string command = "env R3_PASSWORD=" + Quoted(password) + trace + " R3_SYSTEM=" + Quoted(system) +
                        " " + Quoted(R3REPORT_PATH);
  for (const std::string& arg : args) command += " " + Quoted(arg);
  command += " 2>" + Quoted(errors) + " </dev/null";
  Result result;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) result.out.append(buffer, n);
  int status = pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream in(errors);
  std::stringstream text;
  text << in.rdbuf();
  result.err = text.str();
  return result;
}

// RFC 4180 records: quoted fields may hold commas, quotes and line breaks.
Rows ParseCsv(const std::string& text) {
  Rows rows;
  Row row;
  std::string field;
  bool quoted = false, any = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == '"') {
      quoted = any = true;
    } else if (c == ',') {
      row.push_back(field);
      field.clear();
    } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      row.push_back(field);
      rows.push_back(row);
      row.clear();
      field.clear();
      ++i;
    } else {
      field += c;
      any = true;
    }
  }
  if (!row.empty() || !field.empty()) {
    row.push_back(field);
    rows.push_back(row);
  }
  return rows;
}

// The records of a CSV answer without its heading line, sorted.
Rows Records(const Result& result) {
  Rows rows = ParseCsv(result.out);
  if (!rows.empty()) rows.erase(rows.begin());
  std::sort(rows.begin(), rows.end());
  return rows;
}

Rows Sql(const std::string& query) {
  Rows rows;
  r3test::ForEachDemoSqlRow(query, [&rows](sqlite3_stmt* statement) {
    Row row;
    for (int i = 0; i < sqlite3_column_count(statement); ++i) {
      const unsigned char* text = sqlite3_column_text(statement, i);
      row.emplace_back(text != nullptr ? reinterpret_cast<const char*>(text) : "");
    }
    rows.push_back(row);
  });
  std::sort(rows.begin(), rows.end());
  return rows;
}

class R3reportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(r3test::DemoSystemPath().empty()) << "no demo system";
    ASSERT_FALSE(Scratch::Get().folder().empty()) << "no scratch folder";
  }
};

TEST_F(R3reportTest, TablesListsWhatTheUserMayReportOn) {
  struct Case {
    std::vector<std::string> args;
    std::string sql;  // the expected entries
  };
  const std::string active = " FROM DD02L L JOIN DD02T T ON T.TABNAME = L.TABNAME AND T.AS4LOCAL = L.AS4LOCAL "
                             "AND T.DDLANGUAGE = 'E' WHERE L.AS4LOCAL = 'A' AND ";
  const Case cases[] = {
      {{"tables", "--filter", "MA*"}, "SELECT L.TABNAME, T.DDTEXT" + active + "L.TABNAME LIKE 'MA%'"},
      {{"tables", "--filter", "ZKVR_*", "--kinds", "V"},
       "SELECT L.TABNAME, T.DDTEXT" + active + "L.TABNAME LIKE 'ZKVR%' AND L.TABCLASS = 'VIEW' AND L.VIEWCLASS = 'D'"},
      {{"tables", "--filter", "PAYROLL_*", "--clusters"},
       "SELECT 'CL ' || DISPNAME, COALESCE((SELECT DDTEXT FROM DD02T WHERE TABNAME = REFTAB AND DDLANGUAGE = 'E'), "
       "(SELECT DDTEXT FROM DD02T WHERE TABNAME = REFTAB), '')"
       " FROM ZCLUSTDATA WHERE DISPNAME LIKE 'PAYROLL_%' AND PIECECLASS <> 'B' UNION ALL "
       "SELECT 'CL ' || DISPNAME, '' FROM ZCLUSTDATA WHERE DISPNAME LIKE 'PAYROLL_%' AND PIECECLASS = 'B'"},
  };
  for (const Case& c : cases) {
    Result result = R3report(c.args);
    ASSERT_EQ(result.status, 0) << result.err;
    Rows expected = Sql(c.sql);
    EXPECT_FALSE(expected.empty()) << c.sql;
    EXPECT_EQ(Records(result), expected) << c.args[2];
  }
}

TEST_F(R3reportTest, DescribeGivesFieldsInOrderWithTypesAndLogonLanguageTexts) {
  Result result = R3report({"describe", "VBAP", "--language", "D"});
  ASSERT_EQ(result.status, 0) << result.err;
  Rows rows = ParseCsv(result.out);
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows[0], (Row{"FIELD", "SAP TYPE", "SAP LENGTH", "TYPE", "SIZE", "INDEX", "DESCRIPTION"}));
  rows.erase(rows.begin());
  Rows fields = Sql("SELECT FIELDNAME, POSITION FROM DD03L WHERE TABNAME = 'VBAP' AND AS4LOCAL = 'A'");
  std::sort(fields.begin(), fields.end(), [](const Row& a, const Row& b) { return a[1] < b[1]; });
  ASSERT_EQ(rows.size(), fields.size());
  for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i][0], fields[i][0]);
  auto field = [&rows](const std::string& name) {
    for (const Row& row : rows) {
      if (row[0] == name) return row;
    }
    return Row(7);
  };
  EXPECT_EQ(field("NETWR"), (Row{"NETWR", "CURR", "18", "currency (7)", "8", "8", "Nettowert"}));
  EXPECT_EQ(field("MATNR")[3], "string (11)");
  EXPECT_EQ(field("MATNR")[4], "19");
  // Descriptions in the logon language, umlauts and all (Belegwährung).
  for (const Row& text : Sql("SELECT F.FIELDNAME, T.DDTEXT FROM DD03L F JOIN DD04T T ON T.ROLLNAME = F.ROLLNAME "
                             "AND T.DDLANGUAGE = 'D' WHERE F.TABNAME = 'VBAP' AND F.AS4LOCAL = 'A'")) {
    EXPECT_EQ(field(text[0])[6], text[1]);
  }

  Result memo = R3report({"describe", "ZKVR_LTEXT"});
  ASSERT_EQ(memo.status, 0) << memo.err;
  Rows memoRows = ParseCsv(memo.out);
  ASSERT_EQ(memoRows.size(), 5u);
  EXPECT_EQ(memoRows[4][0], "LTEXT");
  EXPECT_EQ(memoRows[4][3], "memo (13)");
  EXPECT_EQ(memoRows[4][5], "") << "a long text has no index";
}

// The sales items with their materials and the English material texts;
// materials with a German text only keep an empty description.
const std::vector<std::string> kSalesQuery = {
    "query", "VBAP", "MARA", "MAKT",
    "--fields", "VBAP.VBELN,VBAP.POSNR,VBAP.MATNR,MARA.ERSDA,MAKT.MAKTX,VBAP.NETWR,VBAP.WAERK",
    "--link", "VBAP.MATNR = MARA.MATNR",
    "--link", "MARA.MATNR *= MAKT.MATNR",
    "--where", "MAKT.SPRAS = E"};
const std::string kSalesSql =
    "SELECT P.VBELN, P.POSNR, P.MATNR, substr(M.ERSDA, 1, 4) || '-' || substr(M.ERSDA, 5, 2) || '-' || "
    "substr(M.ERSDA, 7, 2), COALESCE(T.MAKTX, ''), P.NETWR, P.WAERK FROM VBAP P "
    "JOIN MARA M ON M.MANDT = P.MANDT AND M.MATNR = P.MATNR "
    "LEFT JOIN MAKT T ON T.MANDT = M.MANDT AND T.MATNR = M.MATNR AND T.SPRAS = 'E' WHERE P.MANDT = '100'";

std::vector<std::string> With(std::vector<std::string> args, const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

TEST_F(R3reportTest, JoinedQueryInCsvMatchesSql) {
  struct Case {
    std::vector<std::string> selection;
    std::string where;
  };
  const Case cases[] = {
      {{}, ""},
      {{"--where", "VBAP.NETWR > 100000"}, " AND CAST(P.NETWR AS REAL) > 100000"},
      {{"--where", "VBAP.NETWR = (-1000..1000]"},
       " AND CAST(P.NETWR AS REAL) > -1000 AND CAST(P.NETWR AS REAL) <= 1000"},
      {{"--where", "MARA.ERSDA = 2020-01-01..2021-12-31", "--where", "VBAP.MATNR != MAT-000035,MAT-00000?"},
       " AND M.ERSDA BETWEEN '20200101' AND '20211231' AND P.MATNR <> 'MAT-000035' AND P.MATNR NOT LIKE 'MAT-00000_'"},
      {{"--where", "VBAP.WAERK = EUR,CHF", "--where", "VBAP.POSNR < 000030"},
       " AND P.WAERK IN ('EUR', 'CHF') AND P.POSNR < '000030'"},
  };
  for (const Case& c : cases) {
    Result result = R3report(With(kSalesQuery, c.selection));
    ASSERT_EQ(result.status, 0) << result.err;
    Rows expected = Sql(kSalesSql + c.where);
    EXPECT_FALSE(expected.empty()) << c.where;
    EXPECT_EQ(Records(result), expected) << c.where;
  }
  // A material without an English text is there, with an empty text.
  Rows germanOnly = Sql(kSalesSql + " AND T.MAKTX IS NULL");
  EXPECT_FALSE(germanOnly.empty());

  // A linked table that only selects, delivering no field of its own.
  Result headers = R3report({"query", "VBAP", "VBAK", "--fields", "VBAP.VBELN,VBAP.POSNR", "--link",
                             "VBAP.VBELN = VBAK.VBELN", "--where", "VBAK.ERDAT = 2022-02-01..2022-02-28"});
  ASSERT_EQ(headers.status, 0) << headers.err;
  Rows expected = Sql("SELECT P.VBELN, P.POSNR FROM VBAP P JOIN VBAK K ON K.MANDT = P.MANDT AND K.VBELN = P.VBELN "
                      "WHERE P.MANDT = '100' AND K.ERDAT BETWEEN '20220201' AND '20220228'");
  EXPECT_FALSE(expected.empty());
  EXPECT_EQ(Records(headers), expected);
}

TEST_F(R3reportTest, LookupQueryGivesTheRowsOfTheJoinedOne) {
  const std::vector<std::string> cases[] = {
      {"--where", "VBAP.VBELN = 0005000000..0005000040"},
      {"--where", "VBAP.VBELN = 0005000000..0005000040", "--where", "MARA.MTART = FERT"},
  };
  for (const auto& selection : cases) {
    Result joined = R3report(With(kSalesQuery, selection));
    Result lookedUp = R3report(With(With(kSalesQuery, selection), {"--lookup"}));
    ASSERT_EQ(joined.status, 0) << joined.err;
    ASSERT_EQ(lookedUp.status, 0) << lookedUp.err;
    EXPECT_FALSE(Records(joined).empty());
    EXPECT_EQ(Records(lookedUp), Records(joined)) << selection.back();
  }
}

TEST_F(R3reportTest, StringFormComesFromTheDataFilesThatDeliverTheSecondRecord) {
  const std::string itemsSql = "SELECT K.VBELN, %DATE%, P.POSNR FROM VBAK K JOIN VBAP P ON P.MANDT = K.MANDT "
                               "AND P.VBELN = K.VBELN WHERE K.MANDT = '100'";
  auto sql = [&itemsSql](const std::string& date) {
    std::string query = itemsSql;
    query.replace(query.find("%DATE%"), 6, date);
    return Sql(query);
  };
  const std::vector<std::string> items = {"query",  "VBAK", "VBAP", "--fields", "VBAK.VBELN,VBAK.ERDAT,VBAP.POSNR",
                                          "--link", "VBAK.VBELN = VBAP.VBELN", "--string-form"};
  const std::string typed = "substr(K.ERDAT, 1, 4) || '-' || substr(K.ERDAT, 5, 2) || '-' || substr(K.ERDAT, 7, 2)";
  // Joined, VBAK is not the last data file: its date stays a date.
  Result joined = R3report(items);
  ASSERT_EQ(joined.status, 0) << joined.err;
  EXPECT_EQ(Records(joined), sql(typed));
  // Looked up, VBAK is a query of its own and delivers the text.
  Result lookedUp = R3report(With(items, {"--lookup"}));
  ASSERT_EQ(lookedUp.status, 0) << lookedUp.err;
  EXPECT_EQ(Records(lookedUp), sql("K.ERDAT"));
}

TEST_F(R3reportTest, LongTextsAreWholeInCsvAndJson) {
  Result csv = R3report({"query", "ZKVR_LTEXT", "--fields", "ID,LTEXT"});
  ASSERT_EQ(csv.status, 0) << csv.err;
  Rows expected = Sql("SELECT ID, LTEXT FROM ZKVR_LTEXT WHERE MANDT = '100'");
  ASSERT_EQ(expected.size(), 3u);
  EXPECT_EQ(Records(csv), expected);

  Result json = R3report({"query", "ZKVR_LTEXT", "--fields", "ID,LTEXT", "--format", "json"});
  ASSERT_EQ(json.status, 0) << json.err;
  const std::string longest = Sql("SELECT LTEXT FROM ZKVR_LTEXT WHERE MANDT = '100' AND ID = '0003'")[0][0];
  // 5000 characters, some of them German letters of two bytes in UTF-8.
  ASSERT_EQ(std::count_if(longest.begin(), longest.end(), [](char c) { return (c & 0xC0) != 0x80; }), 5000);
  std::string escaped;
  for (char c : longest) escaped += c == '"' ? std::string("\\\"") : std::string(1, c);
  EXPECT_NE(json.out.find("\"ZKVR_LTEXT.LTEXT\":\"" + escaped + "\""), std::string::npos);
}

TEST_F(R3reportTest, SavedReportRunsAgain) {
  const std::string file = Scratch::Get().folder() + "/sales.json";
  Result save = R3report(With(kSalesQuery, {"--lookup", "--save", file}));
  ASSERT_EQ(save.status, 0) << save.err;
  Result run = R3report({"run", file, "--format", "csv"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Records(run), Sql(kSalesSql));
}

// The README's way to tables of one's own: a new demo system, the abapGit
// example folder of host/reports imported, its CSV rows loaded, and the
// tables described and queried through the driver.
TEST_F(R3reportTest, ReportsOnTablesOfOnesOwn) {
  const std::string system = Scratch::Get().folder() + "/own.r3s";
  std::filesystem::remove(system);
  const std::string reports = R3_REPORTS_DIR;
  auto r3sim = [](const std::vector<std::string>& args) {
    std::string command = Quoted(R3SIM_PATH);
    for (const std::string& arg : args) command += " " + Quoted(arg);
    return std::system((command + " >/dev/null").c_str());
  };
  ASSERT_EQ(r3sim({"create", system}), 0);
  ASSERT_EQ(r3sim({"import", system, reports + "/zship"}), 0);
  ASSERT_EQ(r3sim({"load", system, "ZSHIP", reports + "/zship.csv"}), 0);
  ASSERT_EQ(r3sim({"load", system, "ZSHIPITEM", reports + "/zshipitem.csv"}), 0);
  // The same shipments in client 200, with carriers of their own.
  const std::string other = Scratch::Get().folder() + "/zship-200.csv";
  std::ofstream(other) << "SHIPID,SHIPDATE,CARRIER\nS-1,2024-03-01,Client 200\n";
  ASSERT_EQ(r3sim({"load", system, "ZSHIP", other, "--client", "200"}), 0);

  // Types, keys and texts in either language, as the data elements of the
  // files give them; the client field first, the included fields in place.
  struct Describe {
    const char* language;
    Rows fields;
  };
  const Describe describes[] = {
      {"E",
       {{"MANDT", "CHAR/NUMC", "3", "string (11)", "4", "1", "Client"},
        {"SHIPID", "CHAR/NUMC", "10", "string (11)", "11", "2", "Shipment number"},
        {"SHIPDATE", "DATS", "8", "date (9)", "4", "3", "Shipped on"},
        {"STATUS", "CHAR/NUMC", "1", "string (11)", "2", "4", "Shipment status"},
        {"CARRIER", "CHAR/NUMC", "30", "string (11)", "31", "5", "CARRIER"},
        {"FREIGHT", "CURR", "14", "currency (7)", "8", "6", "Freight charge"},
        {"WAERS", "CHAR/NUMC", "5", "string (11)", "6", "7", "Currency key"}}},
      {"D",
       {{"MANDT", "CHAR/NUMC", "3", "string (11)", "4", "1", "Mandant"},
        {"SHIPID", "CHAR/NUMC", "10", "string (11)", "11", "2", "Lieferungsnummer"},
        {"SHIPDATE", "DATS", "8", "date (9)", "4", "3", "Versanddatum"},
        {"STATUS", "CHAR/NUMC", "1", "string (11)", "2", "4", "Lieferstatus"},
        {"CARRIER", "CHAR/NUMC", "30", "string (11)", "31", "5", "CARRIER"},
        {"FREIGHT", "CURR", "14", "currency (7)", "8", "6", "Frachtgebühr"},
        {"WAERS", "CHAR/NUMC", "5", "string (11)", "6", "7", "Währungsschlüssel"}}},
  };
  for (const Describe& d : describes) {
    Result described = R3report({"--language", d.language, "describe", "ZSHIP"}, "demo", system);
    ASSERT_EQ(described.status, 0) << described.err;
    Rows rows = ParseCsv(described.out);
    ASSERT_FALSE(rows.empty());
    rows.erase(rows.begin());
    EXPECT_EQ(rows, d.fields) << d.language;
  }
  Result items = R3report({"describe", "ZSHIPITEM"}, "demo", system);
  ASSERT_EQ(items.status, 0) << items.err;
  Rows itemFields = ParseCsv(items.out);
  ASSERT_EQ(itemFields.size(), 8u);
  EXPECT_EQ(itemFields[3], (Row{"ITEMNO", "CHAR/NUMC", "4", "string (11)", "5", "3", "Shipment item"}));
  EXPECT_EQ(itemFields[5], (Row{"WEIGHT", "DEC/QUAN/FLTP", "16", "number (6)", "8", "5", "Shipped weight"}));
  EXPECT_EQ(itemFields[7], (Row{"PACKEDAT", "TIMS", "6", "time (10)", "4", "7", "Packed at"}));

  // The rows of the CSV files, joined, each client on its own.
  const std::vector<std::string> query = {
      "query", "ZSHIP", "ZSHIPITEM", "MAKT",
      "--fields", "ZSHIP.SHIPID,SHIPDATE,CARRIER,FREIGHT,WAERS,ITEMNO,MAKTX,WEIGHT,GEWEI,PACKEDAT",
      "--link", "ZSHIP.SHIPID = ZSHIPITEM.SHIPID", "--link", "ZSHIPITEM.MATNR *= MAKT.MATNR",
      "--where", "MAKT.SPRAS = E"};
  Result joined = R3report(query, "demo", system);
  ASSERT_EQ(joined.status, 0) << joined.err;
  EXPECT_EQ(Records(joined),
            (Rows{{"S-1", "2024-01-05", "Rhein, Main & Co", "125.50", "EUR", "0001", "Hex bolt M6", "12.5", "KG",
                   "08:30:00"},
                  {"S-1", "2024-01-05", "Rhein, Main & Co", "125.50", "EUR", "0002", "Gauge M6", "3.25", "KG",
                   "09:15:00"},
                  {"S-2", "2024-02-12", "Nord \"Express\"", "80.00", "CHF", "0001", "", "40", "KG", "16:05:30"}}));
  Result client200 = R3report({"--client", "200", "query", "ZSHIP", "--fields", "SHIPID,SHIPDATE,CARRIER"}, "demo",
                              system);
  ASSERT_EQ(client200.status, 0) << client200.err;
  EXPECT_EQ(Records(client200), (Rows{{"S-1", "2024-03-01", "Client 200"}}));
}

TEST_F(R3reportTest, ErrorsAreOneLineWithTheDriversResultAndText) {
  Result wrong = R3report({"tables"}, "not-the-password");
  EXPECT_EQ(wrong.status, 1);
  EXPECT_EQ(wrong.out, "");
  EXPECT_EQ(wrong.err, "r3report: logon: result 12: R/3 error: Unable to logon to SAP server; Name or password "
                       "is incorrect; please repeat the logon\n");

  Result unknown = R3report({"query", "MARA", "--fields", "NOSUCH"});
  EXPECT_EQ(unknown.status, 1);
  EXPECT_EQ(unknown.err, "r3report: fields: no table of the query has the field NOSUCH\n");
}

}  // namespace
