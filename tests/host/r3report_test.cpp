// r3report end to end on a demo system of its own: the table list, field
// descriptions, joined and looked-up queries compared with SQL on the
// system file, saved reports, and the driver's refusal of a wrong password.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "demo_system.h"
#include "r3report_run.h"

namespace {

using namespace r3test;

class R3reportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(r3test::DemoSystemPath().empty()) << "no demo system";
    ASSERT_FALSE(ScratchFolder().empty()) << "no scratch folder";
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

TEST_F(R3reportTest, DescribeGivesWhatTheDriverHandsOutForEachField) {
  Result result = R3report({"describe", "VBAP", "--language", "D"});
  ASSERT_EQ(result.status, 0) << result.err;
  Rows rows = ParseCsv(result.out);
  ASSERT_FALSE(rows.empty());
  // Nothing guessed from the type: no SAP type or length the driver does not tell.
  EXPECT_EQ(rows[0], (Row{"FIELD", "TYPE", "SIZE", "DISPLAY_LENGTH", "INDEX", "DESCRIPTION"}));
  rows.erase(rows.begin());
  Rows fields = Sql("SELECT FIELDNAME, POSITION, DATATYPE, CAST(LENG AS INTEGER) + 1 FROM DD03L "
                    "WHERE TABNAME = 'VBAP' AND AS4LOCAL = 'A'");
  std::sort(fields.begin(), fields.end(), [](const Row& a, const Row& b) { return a[1] < b[1]; });
  ASSERT_EQ(rows.size(), fields.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i][0], fields[i][0]);
    // A text's display length is its SAP length and one.
    if (std::string(" CLNT CHAR NUMC UNIT CUKY LANG DATS TIMS ").find(" " + fields[i][2] + " ") != std::string::npos) {
      EXPECT_EQ(rows[i][3], fields[i][3]) << fields[i][0];
    }
  }
  auto field = [&rows](const std::string& name) {
    for (const Row& row : rows) {
      if (row[0] == name) return row;
    }
    return Row(6);
  };
  EXPECT_EQ(field("NETWR")[1], "currency (7)");
  EXPECT_EQ(field("NETWR")[2], "8");
  EXPECT_EQ(field("NETWR")[4], "8");
  EXPECT_EQ(field("MATNR")[1], "string (11)");
  EXPECT_EQ(field("MATNR")[2], "19");
  // Descriptions in the logon language, umlauts and all (Belegwährung).
  for (const Row& text : Sql("SELECT F.FIELDNAME, T.DDTEXT FROM DD03L F JOIN DD04T T ON T.ROLLNAME = F.ROLLNAME "
                             "AND T.DDLANGUAGE = 'D' WHERE F.TABNAME = 'VBAP' AND F.AS4LOCAL = 'A'")) {
    EXPECT_EQ(field(text[0])[5], text[1]);
  }

  Result memo = R3report({"describe", "ZKVR_LTEXT"});
  ASSERT_EQ(memo.status, 0) << memo.err;
  Rows memoRows = ParseCsv(memo.out);
  ASSERT_EQ(memoRows.size(), 5u);
  EXPECT_EQ(memoRows[4][0], "LTEXT");
  EXPECT_EQ(memoRows[4][1], "memo (13)");
  EXPECT_EQ(memoRows[4][4], "") << "a long text has no index";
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
  EXPECT_NE(json.out.find("\"LTEXT\":\"" + escaped + "\""), std::string::npos);
}

TEST_F(R3reportTest, SavedReportRunsAgain) {
  const std::string file = ScratchFolder() + "/sales.json";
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
  const std::string system = ScratchFolder() + "/own.r3s";
  std::filesystem::remove(system);
  const std::string reports = R3_REPORTS_DIR;
  auto quoted = [](const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
  };
  auto r3sim = [&quoted](const std::vector<std::string>& args) {
    std::string command = quoted(R3SIM_PATH);
    for (const std::string& arg : args) command += " " + quoted(arg);
    return std::system((command + " >/dev/null").c_str());
  };
  ASSERT_EQ(r3sim({"create", system}), 0);
  ASSERT_EQ(r3sim({"import", system, reports + "/zship"}), 0);
  ASSERT_EQ(r3sim({"load", system, "ZSHIP", reports + "/zship.csv"}), 0);
  ASSERT_EQ(r3sim({"load", system, "ZSHIPITEM", reports + "/zshipitem.csv"}), 0);
  // The same shipments in client 200, with carriers of their own.
  const std::string other = ScratchFolder() + "/zship-200.csv";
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
       {{"MANDT", "string (11)", "4", "4", "1", "Client"},
        {"SHIPID", "string (11)", "11", "11", "2", "Shipment number"},
        {"SHIPDATE", "date (9)", "4", "9", "3", "Shipped on"},
        {"STATUS", "string (11)", "2", "2", "4", "Shipment status"},
        {"CARRIER", "string (11)", "31", "31", "5", "CARRIER"},
        {"FREIGHT", "currency (7)", "8", "15", "6", "Freight charge"},
        {"WAERS", "string (11)", "6", "6", "7", "Currency key"}}},
      {"D",
       {{"MANDT", "string (11)", "4", "4", "1", "Mandant"},
        {"SHIPID", "string (11)", "11", "11", "2", "Lieferungsnummer"},
        {"SHIPDATE", "date (9)", "4", "9", "3", "Versanddatum"},
        {"STATUS", "string (11)", "2", "2", "4", "Lieferstatus"},
        {"CARRIER", "string (11)", "31", "31", "5", "CARRIER"},
        {"FREIGHT", "currency (7)", "8", "15", "6", "Frachtgebühr"},
        {"WAERS", "string (11)", "6", "6", "7", "Währungsschlüssel"}}},
  };
  for (const Describe& d : describes) {
    Result described = R3reportOn(system, {"--language", d.language, "describe", "ZSHIP"});
    ASSERT_EQ(described.status, 0) << described.err;
    Rows rows = ParseCsv(described.out);
    ASSERT_FALSE(rows.empty());
    rows.erase(rows.begin());
    EXPECT_EQ(rows, d.fields) << d.language;
  }
  Result items = R3reportOn(system, {"describe", "ZSHIPITEM"});
  ASSERT_EQ(items.status, 0) << items.err;
  Rows itemFields = ParseCsv(items.out);
  ASSERT_EQ(itemFields.size(), 8u);
  EXPECT_EQ(itemFields[3], (Row{"ITEMNO", "string (11)", "5", "5", "3", "Shipment item"}));
  EXPECT_EQ(itemFields[5], (Row{"WEIGHT", "number (6)", "8", "17", "5", "Shipped weight"}));
  EXPECT_EQ(itemFields[7], (Row{"PACKEDAT", "time (10)", "4", "7", "7", "Packed at"}));

  // The rows of the CSV files, joined, each client on its own.
  const std::vector<std::string> query = {
      "query", "ZSHIP", "ZSHIPITEM", "MAKT",
      "--fields", "ZSHIP.SHIPID,SHIPDATE,CARRIER,FREIGHT,WAERS,ITEMNO,MAKTX,WEIGHT,GEWEI,PACKEDAT",
      "--link", "ZSHIP.SHIPID = ZSHIPITEM.SHIPID", "--link", "ZSHIPITEM.MATNR *= MAKT.MATNR",
      "--where", "MAKT.SPRAS = E"};
  Result joined = R3reportOn(system, query);
  ASSERT_EQ(joined.status, 0) << joined.err;
  EXPECT_EQ(Records(joined),
            (Rows{{"S-1", "2024-01-05", "Rhein, Main & Co", "125.50", "EUR", "0001", "Hex bolt M6", "12.5", "KG",
                   "08:30:00"},
                  {"S-1", "2024-01-05", "Rhein, Main & Co", "125.50", "EUR", "0002", "Gauge M6", "3.25", "KG",
                   "09:15:00"},
                  {"S-2", "2024-02-12", "Nord \"Express\"", "80.00", "CHF", "0001", "", "40", "KG", "16:05:30"}}));
  Result client200 = R3reportOn(system, {"--client", "200", "query", "ZSHIP", "--fields", "SHIPID,SHIPDATE,CARRIER"});
  ASSERT_EQ(client200.status, 0) << client200.err;
  EXPECT_EQ(Records(client200), (Rows{{"S-1", "2024-03-01", "Client 200"}}));
}

// What a user types either gives the rows of SQL on the system file or
// ends the command with a line that says why.
TEST_F(R3reportTest, SelectionsLinksAndNamesGiveTheRowsOfSqlOrARefusal) {
  struct Case {
    std::vector<std::string> args;
    std::string sql;         // the expected records; empty for a refusal
    int status = 0;          // of a refusal
    std::string error = "";  // part of its line
  };
  const std::string makt = "SELECT MATNR, MAKTX FROM MAKT WHERE MANDT = '100' AND ";
  const Case cases[] = {
      {{"query", "MARA", "--fields", "MATNR,MTART", "--where", "MTART <> FERT"},
       "SELECT MATNR, MTART FROM MARA WHERE MANDT = '100' AND MTART <> 'FERT'"},
      {{"query", "MARA", "--fields", "MATNR,MTART", "--where", "MTART = 'FERT'"},
       "SELECT MATNR, MTART FROM MARA WHERE MANDT = '100' AND MTART = 'FERT'"},
      {{"query", "MAKT", "--fields", "MATNR,MAKTX", "--where", "MAKTX = 'Hex bolt M6',\"Gauge M6\""},
       makt + "MAKTX IN ('Hex bolt M6', 'Gauge M6')"},
      {{"query", "MAKT", "--fields", "MATNR,MAKTX", "--where", "MAKTX = *\xC3\xBC*"}, makt + "MAKTX LIKE '%\xC3\xBC%'"},
      {{"-l", "D", "query", "MAKT", "--fields", "MATNR,MAKTX", "--where", "MAKTX = Ma\xC3\x9F M6"},
       makt + "MAKTX = 'Ma\xC3\x9F M6'"},
      {{"query", "VBAP", "MARA", "--fields", "VBAP.POSNR,MARA.MATNR", "--link", "VBAP.MATNR <> MARA.MATNR", "--where",
        "VBAP.VBELN = 0005000000"},
       "SELECT P.POSNR, M.MATNR FROM VBAP P JOIN MARA M ON M.MANDT = P.MANDT AND M.MATNR <> P.MATNR "
       "WHERE P.MANDT = '100' AND P.VBELN = '0005000000'"},
      {{"query", "T001W", "ZKVR_UNITT", "--fields", "WERKS,MSEHI,SPRAS", "--cross"},
       "SELECT W.WERKS, U.MSEHI, U.SPRAS FROM T001W W JOIN ZKVR_UNITT U ON U.MANDT = W.MANDT WHERE W.MANDT = '100'"},
      {{"query", "MARA", "--where", "MTART == FERT"}, "", 2, "\"MTART == FERT\": \"==\" is not an operator"},
      {{"query", "MARA", "--where", "MTART = = FERT"}, "", 2, "the value \"= FERT\" begins with \"=\""},
      {{"query", "MARA", "MAKT", "--link", "MARA.MATNR == MAKT.MATNR"}, "", 2, "\"==\" is not an operator"},
      {{"query", "MARA", "MAKT"}, "", 2, "no link joins MAKT to MARA: the report would hold every combination"},
      {{"query", "T001W", "ZKVR_UNITT", "MAKT", "--link", "T001W.MANDT = ZKVR_UNITT.MANDT"}, "", 2,
       "no link joins MAKT to T001W"},
      {{"query", "MAKT", "--where", "MAKTX = \xCE\xA9*"}, "", 1,
       "selection on MAKT.MAKTX: \"\xCE\xA9*\": \"\xCE\xA9\" (U+03A9) is not a character of the logon code page (Latin-1)"},
      {{"query", "MAKT", "--where", "MAKTX = \xFC*"}, "", 1, "not UTF-8 text"},
      {{"tables", "--kinds", "X"}, "", 2, "--kinds X: \"X\" is not a kind"},
      {{"tables", "--kinds", ""}, "", 2, "--kinds: give at least one of"},
      {{"query", "MARA", "--limit", "0"}, "", 2, "--limit 0: a number of rows from 1 up"},
      {{"query", "MARA", "--limit", "-5"}, "", 2, "--limit -5: a number of rows from 1 up"},
  };
  for (const Case& c : cases) {
    std::string name;
    for (const std::string& arg : c.args) name += (name.empty() ? "" : " ") + arg;
    Result result = R3report(With({"--format", "csv"}, c.args));
    if (c.sql.empty()) {
      EXPECT_EQ(result.status, c.status) << name;
      EXPECT_EQ(result.out, "") << name;
      EXPECT_EQ(result.err.rfind("r3report: ", 0), 0u) << name << ": " << result.err;
      EXPECT_NE(result.err.find(c.error), std::string::npos) << name << ": " << result.err;
      EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << name << ": " << result.err;
      continue;
    }
    ASSERT_EQ(result.status, 0) << name << ": " << result.err;
    Rows expected = Sql(c.sql);
    EXPECT_FALSE(expected.empty()) << c.sql;
    EXPECT_EQ(Records(result), expected) << name;
  }
}

// Dictionary names are upper case: every command opens the table a name
// means, whatever its letter case, and the access check sees that table.
TEST_F(R3reportTest, NamesMeanTheSameTableInEveryCommand) {
  Result upper = R3report({"--format", "csv", "describe", "VBAP"});
  ASSERT_EQ(upper.status, 0) << upper.err;
  for (const char* name : {"vbap", "Vbap"}) {
    Result typed = R3report({"--format", "csv", "describe", name});
    EXPECT_EQ(typed.status, 0) << name << ": " << typed.err;
    EXPECT_EQ(typed.out, upper.out) << name;
  }
  for (const std::vector<std::string>& args : {std::vector<std::string>{"describe", "VBAP"}, {"describe", "vbap"},
                                               {"query", "vbap", "--fields", "VBELN"}}) {
    Result limited = R3reportIn({"R3_PASSWORD=limited", "R3_USER=LIMITED", "R3_SYSTEM=" + DemoSystemPath()}, args);
    EXPECT_EQ(limited.status, 1) << args[1];
    EXPECT_EQ(limited.out, "") << args[1];
    EXPECT_NE(limited.err.find(": result 4"), std::string::npos) << args[1] << ": " << limited.err;
  }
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
