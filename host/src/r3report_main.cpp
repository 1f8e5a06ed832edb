// r3report: designs and runs reports on an SAP system through the driver,
// calling its exports as the report engine does.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <iostream>

#include "command_line_check.h"
#include "connection.h"
#include "console.h"
#include "driver.h"
#include "driver_error.h"
#include "driver_info.h"
#include "output_file.h"
#include "password_source.h"
#include "report_commands.h"
#include "report_file.h"

namespace {

constexpr const char* kDescription =
    "r3report: reports on an SAP R/3 system through the r3driver driver, calling its exports as the "
    "report engine does";

constexpr const char* kMainFooter = R"(Examples:
  r3report tables --filter 'VB*'
  r3report describe VBAP
  r3report query MARA MAKT --link 'MARA.MATNR *= MAKT.MATNR' --where 'MAKT.SPRAS = E' --output materials.csv
  r3report run host/reports/sales-items.json

Settings: each of --system, --client, --user, --language and --format is taken from the command line,
else from the report file (run), else from the environment (R3_SYSTEM, R3_CLIENT, R3_USER,
R3_LANGUAGE), else its default. The password comes from R3_PASSWORD (or --password-env NAME),
else from --password-file, else from a prompt on the terminal; never from the command line.

Exit status: 0 done; 1 failed (the driver's or the system's refusal, a table or field that is
not there, a file that cannot be read or written); 2 wrong usage (an unknown option or command, a
value, selection or link that does not read right, tables without a link, no password), found
before the query is sent.)";

constexpr const char* kTablesFooter = R"(Examples:
  r3report tables                          what you may report on, with descriptions
  r3report tables --filter 'VB*'           * any run of characters, ? one (also % and _)
  r3report tables --kinds V                views only
  r3report tables --clusters --filter 'PAY*'   also ABAP data clusters (CL names))";

constexpr const char* kDescribeFooter = R"(Examples:
  r3report describe VBAP
  r3report --language D describe VBAP      the descriptions in German
  r3report describe 'CL PAYROLL_RESULTS'   an ABAP data cluster

TYPE is the report engine's type of the value, SIZE its bytes in the record, DISPLAY_LENGTH the
length the driver gives for its text form, INDEX the driver's index on the field.)";

constexpr const char* kQueryFooter = R"(Examples:
  r3report query MARA --fields MATNR,MTART,ERSDA --where 'MTART = FERT,HALB' --limit 10
  r3report query VBAP VBAK --link 'VBAP.VBELN = VBAK.VBELN' --where 'VBAK.ERDAT = 2022-02-01..2022-02-28'
  r3report query KNA1 --where 'KUNNR = 0000100000' --format line
  r3report query MAKT --where "MAKTX = 'Hex bolt M6'" --output texts.csv

Selections: FIELD = A,B (one of them), != or <> (none of them), <, <=, >, >= (an open range);
an item is a value, a pattern with * and ?, or a range LOW..HIGH ([ or ( before LOW and ] or )
after HIGH for included or excluded bounds). \ takes the next character as it is; a value in
matching ' or " quotes is the text inside them exactly (blanks, commas, * and ? too). Keys are
upper case and numbers keep their leading zeros: KUNNR = 0000100000, POSNR = 000010.
Links: FROM.F1[,F2] OP TO.G1[,G2] with = (equal), *= (left outer), <, <=, >, >=, != or <>.
Tables that no link joins are refused; --cross asks for every combination of their rows.
--limit cuts the rows as they are read: the system still produces all of them.
--show-program asks the driver for the query's text and sends nothing; r3driver has no text to
show. On the stand-in system, R3SIM_TRACE=FOLDER keeps every program it is sent and its output.)";

constexpr const char* kRunFooter = R"(Examples:
  r3report run host/reports/sales-items.json
  r3report run materials.json --format csv --limit 100

The file's connection and format give way to the command line and win over the environment.)";

struct Typed {
  std::string driverPath = host::DefaultDriverPath();
  std::string system, client, user, language, extraOptions;
  host::PasswordSource password;
  bool dialog = false;
  std::string format, output, delimiter, nullText;
  bool noHeader = false, count = false, noProgress = false, version = false;
};

// One setting: the command line, else the report file, else the
// environment, else the default.
std::string Setting(const CLI::App& app, const char* option, const std::string& typed,
                    const std::optional<std::string>& fromFile, const char* variable, const std::string& fallback) {
  if (app.get_option(option)->count() > 0) return typed;
  if (fromFile) return *fromFile;
  if (std::optional<std::string> value = host::EnvironmentValue(variable)) return *value;
  return fallback;
}

std::size_t Limit(const std::string& text) {
  std::size_t used = 0;
  unsigned long long value = 0;
  try {
    if (!text.empty() && text[0] != '-' && text[0] != '+') value = std::stoull(text, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used == 0 || used != text.size() || value == 0) {
    throw host::UsageError("--limit " + text + ": a number of rows from 1 up");
  }
  return static_cast<std::size_t>(value);
}

void CheckKinds(const std::string& kinds) {
  if (kinds.empty()) throw host::UsageError("--kinds: give at least one of T, C, P (tables) and V (views)");
  for (char c : kinds) {
    if (std::string("TCPVtcpv").find(c) == std::string::npos) {
      throw host::UsageError("--kinds " + kinds + ": \"" + std::string(1, c) +
                             "\" is not a kind; T, C or P list the tables (transparent, cluster and pool tables "
                             "alike), V the views");
    }
  }
}

int Run(const std::vector<std::string>& arguments) {
  CLI::App app{kDescription, "r3report"};
  app.fallthrough();
  app.require_subcommand(0, 1);
  app.footer(kMainFooter);
  Typed typed;
  app.add_flag("--version", typed.version, "the versions of r3report and of the driver");
  app.add_option("--driver", typed.driverPath, "path of the driver library")->capture_default_str();
  app.add_option("-s,--system", typed.system,
                 "the system to log on to: a host, or for the stand-in its system file (R3_SYSTEM; default "
                 "the demo system " + host::DefaultSystemPath() + ")");
  app.add_option("-c,--client", typed.client, "client (R3_CLIENT; default 100)");
  app.add_option("-u,--user", typed.user, "user (R3_USER; default DEMO)");
  app.add_option("-l,--language", typed.language, "logon language, e.g. E, D or DE (R3_LANGUAGE; default E)");
  app.add_option("--options", typed.extraOptions, "more logon option text, e.g. \"SysNum=0;\"");
  app.add_option("--password-env", typed.password.variable, "environment variable that holds the password")
      ->capture_default_str();
  app.add_option("--password-file", typed.password.file,
                 "file whose first line is the password (when the variable is not set)")
      ->type_name("FILE");
  app.add_flag("--dialog", typed.dialog, "let the driver show its logon dialog");
  app.add_option("-o,--format", typed.format,
                 "table, csv, json (JSON lines) or line (FIELD = value); default: table when the rows go to a "
                 "terminal, else csv");
  app.add_option("--output", typed.output, "write the rows to this file (replaced once the report is whole)")
      ->type_name("FILE");
  app.add_flag("--no-header", typed.noHeader, "no heading line (CSV), no headings and row count (table)");
  app.add_option("--delimiter", typed.delimiter, "the CSV delimiter: one character, or \\t for a tab (default ,)")
      ->type_name("C");
  app.add_option("--null", typed.nullText, "how a null value reads in a table, CSV and lines (default empty); JSON "
                                            "writes null");
  app.add_flag("--count", typed.count, "only the number of rows (all of them are still read)");
  app.add_flag("--no-progress", typed.noProgress, "no progress bar on standard error");

  auto* info = app.add_subcommand("info", "the driver's version, capabilities, name, join options and bitmaps");
  info->footer("Example:\n  r3report info");
  auto* logon = app.add_subcommand("logon", "log on, show the option text the driver used, log off");
  logon->footer("Example:\n  r3report --client 200 logon");

  host::TableListRequest tableRequest;
  std::string kinds = "TVCP";
  bool clusters = false;
  auto* tables = app.add_subcommand("tables", "the tables, views and ABAP data clusters you may report on");
  tables->footer(kTablesFooter);
  tables->add_option("-f,--filter", tableRequest.filter, "name pattern with * and ? (or % and _)");
  tables->add_option("-k,--kinds", kinds, "T, C or P: tables (transparent, cluster and pool alike); V: views")
      ->capture_default_str();
  tables->add_flag("--clusters", clusters, "also list ABAP data clusters (CL names)");

  std::string describeName;
  auto* describe = app.add_subcommand("describe", "the fields of a table and its indexes, as the driver hands them out");
  describe->footer(kDescribeFooter);
  describe->add_option("name", describeName, "table, view or data cluster (CL name)")->required();

  host::QuerySpec query;
  std::string saveTo, limitText;
  bool showProgram = false;
  auto* queryCommand = app.add_subcommand("query", "run a report: tables, fields, selection and links");
  queryCommand->footer(kQueryFooter);
  queryCommand->add_option("tables", query.tables, "the tables; the first is the primary one")->required();
  queryCommand->add_option("-f,--fields", query.fields, "fields: TABLE.FIELD,... or TABLE.* (default: all)")
      ->allow_extra_args(false);
  queryCommand->add_option("-w,--where", query.conditions,
                           "selection, e.g. \"MARA.MTART = FERT,HALB\", \"VBAK.ERDAT = 2023-01-01..2023-06-30\"")
      ->allow_extra_args(false);
  queryCommand->add_option("-j,--link", query.links,
                           "link, e.g. \"VBAP.MATNR = MARA.MATNR\"; *= left outer, < <= > >= != <> comparisons")
      ->allow_extra_args(false);
  queryCommand->add_flag("--lookup", query.lookup, "read linked tables by lookups instead of one joined program");
  queryCommand->add_flag("--string-form", query.stringForm,
                         "values as text, as the system wrote them (dates 20231231), cut to the field's SAP length; "
                         "for the last table, or every table with --lookup");
  queryCommand->add_flag("--cross", query.cross, "allow tables that no link joins: every combination of their rows");
  queryCommand->add_option("-n,--limit", limitText,
                           "at most this many rows, cut as they are read (the system still produces all)")
      ->type_name("N");
  queryCommand->add_option("--save", saveTo, "save the report as a JSON file instead of running it")
      ->type_name("FILE");
  queryCommand->add_flag("--show-program", showProgram,
                         "ask the driver for the query's text and send nothing (see below)");

  std::string reportPath, runLimitText;
  auto* run = app.add_subcommand("run", "run a report saved as a JSON file");
  run->footer(kRunFooter);
  run->add_option("file", reportPath, "the report file")->required();
  run->add_option("-n,--limit", runLimitText, "at most this many rows (instead of the file's)")->type_name("N");

  host::CheckCommandLine(app, arguments);
  std::vector<const char*> argv;
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  try {
    app.parse(static_cast<int>(argv.size()), argv.data());
  } catch (const CLI::Success& success) {
    return app.exit(success);
  } catch (const CLI::ParseError& error) {
    throw host::UsageError(host::OneLine(error.what()) + "; see r3report --help");
  }

  if (typed.version) {
    std::cout << "r3report " << R3REPORT_VERSION << "\n";
    std::cout.flush();
    host::Driver driver(typed.driverPath);
    std::cout << "driver " << typed.driverPath << ": version " << driver.answers().major << "."
              << driver.answers().minor << "\n";
    return 0;
  }
  if (app.get_subcommands().empty()) {
    throw host::UsageError("a command is needed: info, logon, tables, describe, query or run; see r3report --help");
  }

  // Everything typed is checked before the driver is loaded.
  host::ReportFile report;
  if (run->parsed()) {
    report = host::LoadReportFile(reportPath);
    if (!runLimitText.empty()) report.query.limit = Limit(runLimitText);
  }
  if (queryCommand->parsed() && !limitText.empty()) query.limit = Limit(limitText);
  const host::QuerySpec& spec = run->parsed() ? report.query : query;
  if (queryCommand->parsed() || run->parsed()) host::CheckQueryText(spec);
  if (tables->parsed()) CheckKinds(kinds);

  host::OutputOptions output;
  const bool toTerminal = typed.output.empty() && host::StandardOutputIsTerminal();
  std::string format = app.get_option("--format")->count() > 0 ? typed.format : report.format.value_or("");
  output.format = host::ParseOutputFormat(format.empty() ? (toTerminal ? "table" : "csv") : format);
  output.header = !typed.noHeader;
  if (!typed.delimiter.empty()) output.delimiter = host::ParseDelimiter(typed.delimiter);
  output.nullText = typed.nullText;
  output.width = toTerminal ? host::TerminalWidth() : 0;
  output.countOnly = typed.count;

  if (queryCommand->parsed() && !saveTo.empty()) {
    // Only what was typed: the rest stays to the command line, the
    // environment and the defaults of the run.
    host::ReportFile saved;
    saved.query = query;
    if (app.get_option("--system")->count() > 0) saved.system = typed.system;
    if (app.get_option("--client")->count() > 0) saved.client = typed.client;
    if (app.get_option("--user")->count() > 0) saved.user = typed.user;
    if (app.get_option("--language")->count() > 0) saved.language = typed.language;
    if (!typed.format.empty()) saved.format = typed.format;
    host::SaveReportFile(saveTo, saved);
    std::cerr << "saved the report to " << saveTo << "; run it with: r3report run " << saveTo << "\n";
    return 0;
  }

  host::Driver driver(typed.driverPath);
  if (info->parsed()) return host::PrintDriverInfo(driver);
  if (showProgram) {
    host::PrintQueryText(driver, std::cout);
    return 0;
  }

  host::LogonSettings settings;
  settings.system = Setting(app, "--system", typed.system, report.system, "R3_SYSTEM", host::DefaultSystemPath());
  settings.client = Setting(app, "--client", typed.client, report.client, "R3_CLIENT", "100");
  settings.user = Setting(app, "--user", typed.user, report.user, "R3_USER", "DEMO");
  settings.language = Setting(app, "--language", typed.language, report.language, "R3_LANGUAGE", "E");
  settings.extraOptions = typed.extraOptions;
  settings.dialog = typed.dialog;
  // With the dialog, the driver asks for what is not given.
  const bool passwordGiven = !typed.password.file.empty() || host::EnvironmentValue(typed.password.variable);
  const std::string password =
      settings.dialog && !passwordGiven ? std::string() : host::ReadPassword(typed.password, settings.user);
  host::Connection connection(driver, settings, password);

  host::OutputFile target(typed.output, std::cout);
  std::ostream& out = target.stream();
  if (logon->parsed()) {
    host::PrintLogon(connection, out);
  } else if (tables->parsed()) {
    tableRequest.tables = kinds.find_first_of("TCPtcp") != std::string::npos;
    tableRequest.views = kinds.find_first_of("Vv") != std::string::npos;
    host::PrintTables(connection, tableRequest, clusters, output, out);
  } else if (describe->parsed()) {
    host::PrintDescribe(connection, describeName, output, out);
  } else {
    if (!report.title.empty() && output.format == host::OutputFormat::Table && output.header && !output.countOnly) {
      out << report.title << "\n\n";
    }
    // A bar beside rows streaming to the same terminal would mix with them.
    const bool progress = !typed.noProgress && (output.format == host::OutputFormat::Table || !toTerminal);
    host::RunReport(connection, spec, output, progress, out);
  }
  target.Commit();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  host::PrepareStandardStreams();
  try {
    return Run(host::CommandLineArguments(argc, argv));
  } catch (const host::UsageError& error) {
    std::cout.flush();
    std::fprintf(stderr, "r3report: %s\n", error.what());
    return 2;
  } catch (const std::exception& error) {
    std::cout.flush();
    std::fprintf(stderr, "r3report: %s\n", error.what());
    return 1;
  }
}
