// r3report: designs and runs reports on an SAP system through the driver,
// calling its exports as the report engine does.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <iostream>

#include "connection.h"
#include "driver.h"
#include "driver_error.h"
#include "driver_info.h"
#include "password_source.h"
#include "progress_bar.h"
#include "report_commands.h"
#include "report_file.h"

namespace {

struct Options {
  std::string driverPath = host::DefaultDriverPath();
  host::LogonSettings logon{host::DefaultSystemPath(), "100", "DEMO", "E", "", false};
  host::PasswordSource password;
  std::string format;  // empty: a table on a terminal, else CSV
  bool noProgress = false;
};

host::OutputFormat FormatOf(const Options& options, const std::string& fallback) {
  std::string name = options.format;
  if (name.empty()) name = fallback;
  if (name.empty()) name = host::StandardOutputIsTerminal() ? "table" : "csv";
  return host::ParseOutputFormat(name);
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"r3report: reports on an SAP R/3 system through the r3driver driver"};
  app.fallthrough();
  app.require_subcommand(1);
  Options options;
  app.add_option("--driver", options.driverPath, "path of the driver library")->capture_default_str();
  app.add_option("-s,--system", options.logon.system, "the system to log on to: for the stand-in, its system file")
      ->envname("R3_SYSTEM")
      ->capture_default_str();
  app.add_option("-c,--client", options.logon.client, "client")->envname("R3_CLIENT")->capture_default_str();
  app.add_option("-u,--user", options.logon.user, "user")->envname("R3_USER")->capture_default_str();
  app.add_option("-l,--language", options.logon.language, "logon language, e.g. E or D")
      ->envname("R3_LANGUAGE")
      ->capture_default_str();
  app.add_option("--options", options.logon.extraOptions, "more logon option text, e.g. \"SysNum=0;\"");
  app.add_option("--password-env", options.password.variable,
                 "environment variable that holds the password")->capture_default_str();
  app.add_option("--password-file", options.password.file,
                 "file whose first line is the password (when the variable is not set)");
  app.add_flag("--dialog", options.logon.dialog, "let the driver show its logon dialog");
  app.add_option("-o,--format", options.format, "table, csv or json (JSON lines); default: table on a terminal, else csv");
  app.add_flag("--no-progress", options.noProgress, "no progress bar on standard error");

  auto* info = app.add_subcommand("info", "the driver's version, capabilities, name, join options and bitmaps");
  auto* logon = app.add_subcommand("logon", "log on, show the option text the driver used, log off");

  host::TableListRequest tableRequest;
  std::string kinds = "TVCP";
  bool clusters = false;
  auto* tables = app.add_subcommand("tables", "the tables, views and ABAP data clusters you may report on");
  tables->add_option("-f,--filter", tableRequest.filter, "name pattern with * and ? (or % and _)");
  tables->add_option("-k,--kinds", kinds, "T transparent, C cluster, P pool tables, V views")->capture_default_str();
  tables->add_flag("--clusters", clusters, "also list ABAP data clusters (CL names)");

  std::string describeName;
  auto* describe = app.add_subcommand("describe", "the fields of a table and its indexes");
  describe->add_option("name", describeName, "table, view or data cluster (CL name)")->required();

  host::QuerySpec query;
  std::string saveTo;
  auto* queryCommand = app.add_subcommand("query", "run a report: tables, fields, selection and links");
  queryCommand->add_option("tables", query.tables, "the tables; the first is the primary one")->required();
  queryCommand->add_option("-f,--fields", query.fields, "fields: TABLE.FIELD,... or TABLE.* (default: all)")
      ->allow_extra_args(false);
  queryCommand->add_option("-w,--where", query.conditions,
                           "selection, e.g. \"MARA.MTART = FERT,HALB\", \"VBAK.ERDAT = 2023-01-01..2023-06-30\"")
      ->allow_extra_args(false);
  queryCommand->add_option("-j,--link", query.links,
                           "link, e.g. \"VBAP.MATNR = MARA.MATNR\"; *= left outer, < <= > >= != comparisons")
      ->allow_extra_args(false);
  queryCommand->add_flag("--lookup", query.lookup, "read linked tables by lookups instead of one joined program");
  queryCommand->add_flag("--string-form", query.stringForm,
                         "values as text, as the system wrote them (dates 20231231), cut to the field's SAP length; "
                         "for the last table, or every table with --lookup");
  queryCommand->add_option("-n,--limit", query.limit, "at most this many rows");
  queryCommand->add_option("--save", saveTo, "save the report as a JSON file instead of running it");

  std::string reportPath;
  std::size_t runLimit = 0;
  auto* run = app.add_subcommand("run", "run a report saved as a JSON file");
  run->add_option("file", reportPath, "the report file")->required();
  run->add_option("-n,--limit", runLimit, "at most this many rows (overrides the file)");

  CLI11_PARSE(app, argc, argv);

  try {
    host::ReportFile report;
    if (run->parsed()) {
      report = host::LoadReportFile(reportPath);
      // The command line wins over the file.
      if (report.system && app.get_option("--system")->count() == 0) options.logon.system = *report.system;
      if (report.client && app.get_option("--client")->count() == 0) options.logon.client = *report.client;
      if (report.user && app.get_option("--user")->count() == 0) options.logon.user = *report.user;
      if (report.language && app.get_option("--language")->count() == 0) options.logon.language = *report.language;
      if (runLimit != 0) report.query.limit = runLimit;
      if (!report.title.empty() && FormatOf(options, report.format.value_or("")) == host::OutputFormat::Table) {
        std::cout << report.title << "\n\n";
      }
    }
    if (queryCommand->parsed() && !saveTo.empty()) {
      report.query = query;
      report.system = options.logon.system;
      report.client = options.logon.client;
      report.user = options.logon.user;
      report.language = options.logon.language;
      if (!options.format.empty()) report.format = options.format;
      host::SaveReportFile(saveTo, report);
      std::cerr << "saved the report to " << saveTo << "; run it with: r3report run " << saveTo << "\n";
      return 0;
    }

    host::Driver driver(options.driverPath);
    if (info->parsed()) return host::PrintDriverInfo(driver);

    const std::string password = options.logon.dialog && options.password.file.empty() &&
                                         std::getenv(options.password.variable.c_str()) == nullptr
                                     ? std::string()
                                     : host::ReadPassword(options.password, options.logon.user);
    host::Connection connection(driver, options.logon, password);
    if (logon->parsed()) {
      host::PrintLogon(connection, std::cout);
    } else if (tables->parsed()) {
      tableRequest.tables = kinds.find_first_of("TCPtcp") != std::string::npos;
      tableRequest.views = kinds.find_first_of("Vv") != std::string::npos;
      host::PrintTables(connection, tableRequest, clusters, FormatOf(options, ""), std::cout);
    } else if (describe->parsed()) {
      host::PrintDescribe(connection, describeName, FormatOf(options, ""), std::cout);
    } else {
      const host::QuerySpec& spec = run->parsed() ? report.query : query;
      host::OutputFormat format = FormatOf(options, report.format.value_or(""));
      // A bar beside rows streaming to the same terminal would mix with them.
      bool progress = !options.noProgress && (format == host::OutputFormat::Table || !host::StandardOutputIsTerminal());
      host::RunReport(connection, spec, format, progress, std::cout);
    }
    return 0;
  } catch (const std::exception& error) {
    std::cout.flush();
    std::fprintf(stderr, "r3report: %s\n", error.what());
    return 1;
  }
}
