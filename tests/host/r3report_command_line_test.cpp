// r3report's command line on the demo system: usage errors, where each
// setting comes from, the password, the output options and formats, the
// table on a terminal, the version and the query's text.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "demo_system.h"
#include "r3report_run.h"

namespace {

using namespace r3test;

class R3reportCommandLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(DemoSystemPath().empty()) << "no demo system";
    ASSERT_FALSE(ScratchFolder().empty()) << "no scratch folder";
  }
};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

TEST_F(R3reportCommandLineTest, UsageErrorsAreOneLineWithExitStatus2) {
  const struct {
    std::vector<std::string> args;
    std::string line;
  } cases[] = {
      {{"--frmat", "csv", "tables"}, "r3report: unknown option --frmat (did you mean --format?); see r3report --help\n"},
      {{"descibe", "VBAP"}, "r3report: unknown command descibe (did you mean describe?); see r3report --help\n"},
      {{"query", "MARA", "--feilds", "MATNR"},
       "r3report: unknown option --feilds (did you mean --fields?); see r3report query --help\n"},
      {{"query", "MARA", "--lokup"}, "r3report: unknown option --lokup (did you mean --lookup?); see r3report query --help\n"},
      {{"tables", "--zzz"}, "r3report: unknown option --zzz; see r3report tables --help\n"},
      {{}, "r3report: a command is needed: info, logon, tables, describe, query or run; see r3report --help\n"},
      {{"--format", "xml", "tables"}, "r3report: unknown output format \"xml\" (table, csv, json or line)\n"},
      {{"--delimiter", ";;", "tables"},
       "r3report: --delimiter \";;\": one character (or \\t for a tab), not a quote or a line break\n"},
  };
  for (const auto& c : cases) {
    Result result = R3report(c.args);
    EXPECT_EQ(result.status, 2) << c.line;
    EXPECT_EQ(result.out, "") << c.line;
    EXPECT_EQ(result.err, c.line);
  }
}

TEST_F(R3reportCommandLineTest, VersionAndHelpWithExamplesOfEveryCommand) {
  Result version = R3report({"--version"});
  ASSERT_EQ(version.status, 0) << version.err;
  EXPECT_EQ(version.out.rfind("r3report " R3REPORT_VERSION "\ndriver ", 0), 0u) << version.out;
  EXPECT_NE(version.out.find(": version 1.52\n"), std::string::npos) << version.out;
  for (const char* command : {"info", "logon", "tables", "describe", "query", "run"}) {
    Result help = R3report({command, "--help"});
    EXPECT_EQ(help.status, 0) << command;
    EXPECT_NE(help.out.find("Example"), std::string::npos) << command << ":\n" << help.out;
    EXPECT_NE(help.out.find(std::string("r3report ") + command), std::string::npos) << command << ":\n" << help.out;
  }
}

TEST_F(R3reportCommandLineTest, APasswordComesFromTheEnvironmentAFileOrTheTerminal) {
  const std::string system = "R3_SYSTEM=" + DemoSystemPath();
  Result none = R3reportIn({system, "R3_PASSWORD"}, {"tables"});
  EXPECT_EQ(none.status, 2);
  EXPECT_EQ(none.err,
            "r3report: no password given: set R3_PASSWORD, name a file whose first line is the password with "
            "--password-file FILE, or run r3report on a terminal to be asked for it\n");

  const std::string file = ScratchFolder() + "/password.txt";
  WriteFile(file, "demo\r\n");
  Result fromFile = R3reportIn({system, "R3_PASSWORD"}, {"--password-file", file, "--count", "tables"});
  EXPECT_EQ(fromFile.status, 0) << fromFile.err;

  // The prompt turns the echo off; an interrupt there gives it back.
  OnTerminal terminal({system, "R3_PASSWORD"}, {"tables"});
  ASSERT_TRUE(terminal.WaitFor("Password for DEMO: ")) << terminal.screen();
  ASSERT_TRUE(terminal.WaitForSettings([](const termios& t) { return (t.c_lflag & ECHO) == 0; }));
  terminal.Type("\x03");
  const int status = terminal.Finish();
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
  EXPECT_NE(terminal.Settings().c_lflag & ECHO, 0u) << "the terminal was left without echo";
}

// One order for every setting: the command line, then the report file,
// then the environment, then the default. KNA1 holds 20 customers in
// client 100 and 5 in client 200.
TEST_F(R3reportCommandLineTest, SettingsComeFromTheCommandLineThenTheFileThenTheEnvironment) {
  const std::string withClient = ScratchFolder() + "/client-200.json";
  WriteFile(withClient, R"({"tables": ["KNA1"], "fields": ["KUNNR"], "format": "json",
                            "connection": {"client": "200", "system": ")" + DemoSystemPath() + R"("}})");
  const std::string bare = ScratchFolder() + "/bare.json";
  WriteFile(bare, R"({"tables": ["KNA1"], "fields": ["KUNNR"]})");
  const std::string demo = "R3_SYSTEM=" + DemoSystemPath();
  const std::string nowhere = "R3_SYSTEM=" + ScratchFolder() + "/no-such-system.db";
  const struct {
    const char* name;
    std::vector<std::string> environment;
    std::vector<std::string> args;
    int status;
    std::string out;  // the start of standard output
  } cases[] = {
      {"file over environment", {demo, "R3_CLIENT=100"}, {"--count", "run", withClient}, 0, "5\n"},
      {"command line over file", {demo, "R3_CLIENT=200"}, {"--count", "--client", "100", "run", withClient}, 0, "20\n"},
      {"environment over default", {demo, "R3_CLIENT=200"}, {"--count", "run", bare}, 0, "5\n"},
      {"default", {demo, "R3_CLIENT"}, {"--count", "run", bare}, 0, "20\n"},
      {"the file's system over the environment's", {nowhere}, {"--count", "run", withClient}, 0, "5\n"},
      {"the command line's system over the file's", {demo}, {"--system", ScratchFolder() + "/none.db", "run", withClient}, 1, ""},
      {"the file's format", {demo}, {"run", withClient}, 0, "{\"KUNNR\":\""},
      {"the command line's format", {demo}, {"--format", "csv", "run", withClient}, 0, "KUNNR\r\n"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> environment = c.environment;
    environment.push_back("R3_PASSWORD=demo");
    Result result = R3reportIn(environment, c.args);
    EXPECT_EQ(result.status, c.status) << c.name << ": " << result.err;
    EXPECT_EQ(result.out.substr(0, std::max(c.out.size(), std::size_t{1})), c.out) << c.name;
  }
}

TEST_F(R3reportCommandLineTest, SaveRecordsOnlyWhatWasTyped) {
  const struct {
    std::vector<std::string> options;
    std::string connection;  // the saved connection member, JSON
  } cases[] = {
      {{}, "null"},
      {{"--client", "200"}, R"({"client":"200"})"},
      {{"--user", "DEMO", "--language", "D"}, R"({"user":"DEMO","language":"D"})"},
  };
  const std::string file = ScratchFolder() + "/saved.json";
  for (const auto& c : cases) {
    std::filesystem::remove(file);
    Result save = R3report(With(c.options, {"query", "KNA1", "--fields", "KUNNR", "--save", file}));
    ASSERT_EQ(save.status, 0) << save.err;
    nlohmann::ordered_json saved = nlohmann::ordered_json::parse(ReadFile(file));
    EXPECT_EQ(saved.value("connection", nlohmann::ordered_json()).dump(), c.connection);
    EXPECT_FALSE(saved.contains("format"));
    EXPECT_EQ(saved["tables"], nlohmann::ordered_json::array({"KNA1"}));
  }
}

TEST_F(R3reportCommandLineTest, OutputOptionsAndFormats) {
  // Looked up, a material without an English text has no MAKT record: a null.
  const std::vector<std::string> outer = {"query", "MARA", "MAKT", "--lookup", "--fields", "MARA.MATNR,MAKT.MAKTX", "--link",
                                          "MARA.MATNR *= MAKT.MATNR", "--where", "MAKT.SPRAS = E", "--where",
                                          "MARA.MATNR = MAT-000001..MAT-000009"};
  const Rows sql = Sql("SELECT M.MATNR, T.MAKTX FROM MARA M LEFT JOIN MAKT T ON T.MANDT = M.MANDT AND T.MATNR = "
                       "M.MATNR AND T.SPRAS = 'E' WHERE M.MANDT = '100' AND M.MATNR BETWEEN 'MAT-000001' AND "
                       "'MAT-000009' ORDER BY M.MATNR");
  ASSERT_EQ(sql.size(), 9u);
  std::size_t nulls = 0;
  for (const Row& row : sql) nulls += row[1].empty() ? 1 : 0;
  ASSERT_GT(nulls, 0u) << "the range holds a material without an English text";

  Result csv = R3report(With({"--format", "csv", "--null", "(none)", "--delimiter", ";", "--no-header"}, outer));
  ASSERT_EQ(csv.status, 0) << csv.err;
  std::string expected;
  for (const Row& row : sql) expected += row[0] + ";" + (row[1].empty() ? "(none)" : row[1]) + "\r\n";
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < csv.out.size();) {
    std::size_t end = csv.out.find("\r\n", at);
    lines.push_back(csv.out.substr(at, end + 2 - at));
    at = end + 2;
  }
  std::sort(lines.begin(), lines.end());
  std::string sorted;
  for (const std::string& line : lines) sorted += line;
  EXPECT_EQ(sorted, expected);

  // JSON lines: the plain field name of a one-table query, nulls as null.
  Result json = R3report({"--format", "json", "query", "MAKT", "--fields", "MATNR,MAKTX", "--limit", "1"});
  ASSERT_EQ(json.status, 0) << json.err;
  nlohmann::json object = nlohmann::json::parse(json.out);
  EXPECT_TRUE(object.contains("MATNR") && object.contains("MAKTX")) << json.out;
  Result joined = R3report(With({"--format", "json"}, outer));
  ASSERT_EQ(joined.status, 0) << joined.err;
  std::size_t jsonNulls = 0;
  std::istringstream records(joined.out);
  for (std::string line; std::getline(records, line);) jsonNulls += nlohmann::json::parse(line)["MAKT.MAKTX"].is_null();
  EXPECT_EQ(jsonNulls, nulls);

  // One field a line, a blank line between records, the count at the end.
  Result line = R3report({"--format", "line", "query", "KNA1", "--fields", "KUNNR,LAND1", "--where", "KUNNR = 0000100000"});
  ASSERT_EQ(line.status, 0) << line.err;
  const Rows customer = Sql("SELECT KUNNR, LAND1 FROM KNA1 WHERE MANDT = '100' AND KUNNR = '0000100000'");
  ASSERT_EQ(customer.size(), 1u);
  EXPECT_EQ(line.out, "KUNNR = " + customer[0][0] + "\nLAND1 = " + customer[0][1] + "\n\n(1 row)\n");

  // --count: the number alone, for a query and a listing.
  Result count = R3report(With({"--count"}, outer));
  EXPECT_EQ(count.out, "9\n") << count.err;
  Result fields = R3report({"--count", "describe", "VBAP"});
  EXPECT_EQ(fields.out, std::to_string(Sql("SELECT 1 FROM DD03L WHERE TABNAME = 'VBAP' AND AS4LOCAL = 'A'").size()) + "\n");

  // --output: the rows in the file, none on standard output; a report
  // that fails leaves the file as it was.
  const std::string file = ScratchFolder() + "/rows.csv";
  Result written = R3report(With({"--output", file}, outer));
  ASSERT_EQ(written.status, 0) << written.err;
  EXPECT_EQ(written.out, "");
  Result standard = R3report(With({"--format", "csv"}, outer));
  EXPECT_EQ(ReadFile(file), standard.out);
  Result failed = R3report({"--output", file, "query", "MARA", "--fields", "NOSUCH"});
  EXPECT_EQ(failed.status, 1);
  EXPECT_EQ(ReadFile(file), standard.out);
  EXPECT_FALSE(std::filesystem::exists(file + ".partial"));
}

// The query's text comes from the driver without a logon: nothing reaches
// the system (its program trace stays empty).
TEST_F(R3reportCommandLineTest, ShowProgramSendsNothing) {
  const std::string trace = ScratchFolder() + "/trace";
  std::filesystem::create_directories(trace);
  Result shown = R3reportIn({"R3_PASSWORD", "R3_SYSTEM=" + ScratchFolder() + "/none.db", "R3SIM_TRACE=" + trace},
                            {"query", "MARA", "--where", "MTART = FERT", "--show-program"});
  EXPECT_EQ(shown.status, 0) << shown.err;
  EXPECT_EQ(shown.out, "Show SQL Query not available.\n");
  EXPECT_TRUE(std::filesystem::is_empty(trace));
  Result refused = R3reportIn({"R3_PASSWORD"}, {"query", "MARA", "--where", "MTART == FERT", "--show-program"});
  EXPECT_EQ(refused.status, 2) << refused.err;
}

std::size_t Characters(const std::string& line) {
  std::size_t count = 0;
  for (char c : line) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return count;
}

// On a terminal the table is the default; a one-table query heads its
// columns with the field names, and long columns are cut with an
// ellipsis so that every line fits the terminal.
TEST_F(R3reportCommandLineTest, TheTableFitsTheTerminal) {
  const std::vector<std::string> environment = {"R3_PASSWORD=demo", "R3_SYSTEM=" + DemoSystemPath()};
  const Rows texts = Sql("SELECT MATNR, MAKTX FROM MAKT WHERE MANDT = '100' AND SPRAS = 'D'");
  for (unsigned short columns : {32, 200}) {
    OnTerminal terminal(environment, {"--no-progress", "query", "MAKT", "--fields", "MATNR,MAKTX", "--where", "SPRAS = D"},
                        columns);
    EXPECT_EQ(terminal.Finish(), 0) << terminal.screen();
    const std::string& screen = terminal.screen();
    EXPECT_EQ(screen.rfind("MATNR ", 0), 0u) << screen;
    EXPECT_NE(screen.find("(" + std::to_string(texts.size()) + " rows)"), std::string::npos) << screen;
    std::size_t widest = 0;
    for (std::size_t at = 0; at < screen.size();) {
      std::size_t end = screen.find("\r\n", at);
      if (end == std::string::npos) end = screen.size();
      widest = std::max(widest, Characters(screen.substr(at, end - at)));
      at = end + 2;
    }
    if (columns == 32) {
      EXPECT_LE(widest, 32u) << screen;
      EXPECT_NE(screen.find("\xE2\x80\xA6"), std::string::npos) << screen;
    } else {
      EXPECT_EQ(screen.find("\xE2\x80\xA6"), std::string::npos) << screen;
      for (const Row& text : texts) EXPECT_NE(screen.find(text[1]), std::string::npos) << text[1];
    }
  }
}

}  // namespace
