// r3sim, the command-line tool of the stand-in SAP system:
//   r3sim run [--system FILE --client C --user U [--language L]] PROGRAM.abap
//   r3sim create FILE [--scale N]
//   r3sim users FILE
//   r3sim grant|revoke FILE USER GROUP [--client C]
//   r3sim import FILE PATH... [--group G]
//   r3sim load FILE TABLE ROWS.csv [--client C] [--replace]
//   r3sim unlock FILE USER --client C
//   r3sim shuffle FILE SEED|off
//   r3sim serve [--port P] [--max-connections N] [--idle-timeout S] [--frame-timeout S]
#include <CLI/CLI.hpp>

#include <iostream>

#include "admin_commands.h"
#include "dictionary_commands.h"
#include "run_command.h"
#include "serve_command.h"

int main(int argc, char** argv) {
  CLI::App app{"r3sim: run ABAP programs on the stand-in SAP system and administer its files"};
  app.require_subcommand(1);

  r3sim::RunOptions run;
  CLI::App* runCommand = app.add_subcommand(
      "run", "compile a program, run its form getdata and print the lines it returns");
  runCommand->add_option("program", run.programPath, "ABAP program, one source line per line")
      ->required();
  CLI::Option* systemOption =
      runCommand->add_option("--system", run.systemPath, "system file to run against");
  runCommand->add_option("--client", run.client, "logon client")->needs(systemOption);
  runCommand->add_option("--user", run.user, "logon user")->needs(systemOption);
  runCommand->add_option("--language", run.language, "logon language (default E)");
  runCommand->add_option("--max-statements", run.maxStatements,
                         "statements before the run ends with a runtime error");

  std::string path;
  int scale = 1;
  CLI::App* createCommand = app.add_subcommand("create", "make the demo system in a new file");
  createCommand->add_option("file", path, "system file to create")->required();
  createCommand->add_option("--scale", scale, "multiply the rows of the big tables")
      ->check(CLI::Range(1, 100000));

  CLI::App* usersCommand = app.add_subcommand("users", "list users and their authorizations");
  usersCommand->add_option("file", path, "system file")->required();

  std::string user, group, client;
  auto addGrantOptions = [&](CLI::App* command) {
    command->add_option("file", path, "system file")->required();
    command->add_option("user", user, "user ID")->required();
    command->add_option("group", group, "authorization group of S_TABU_DIS (* for all)")->required();
    command->add_option("--client", client, "only in this client (default: every client of the user)");
  };
  CLI::App* grantCommand = app.add_subcommand("grant", "grant display of an authorization group");
  addGrantOptions(grantCommand);
  CLI::App* revokeCommand = app.add_subcommand("revoke", "revoke an authorization group");
  addGrantOptions(revokeCommand);

  std::vector<std::string> sources;
  r3sim::ImportOptions importOptions;
  CLI::App* importCommand = app.add_subcommand(
      "import", "add or replace tables, structures, data elements and domains from abapGit files");
  importCommand->add_option("file", path, "system file")->required();
  importCommand->add_option("paths", sources, "*.tabl.xml, *.dtel.xml, *.doma.xml files or folders")->required();
  importCommand->add_option("--group", importOptions.group,
                            "authorization group of every table (default: the files' own)");

  std::string table, csv;
  r3sim::LoadOptions loadOptions;
  CLI::App* loadCommand = app.add_subcommand("load", "add rows to a table from a CSV file with a header line");
  loadCommand->add_option("file", path, "system file")->required();
  loadCommand->add_option("table", table, "table name")->required();
  loadCommand->add_option("rows", csv, "CSV file, field names in its first line")->required();
  loadCommand->add_option("--client", loadOptions.client,
                          "client of the rows when the file has no client column (default: the first)");
  loadCommand->add_flag("--replace", loadOptions.replace, "empty the table first");

  CLI::App* unlockCommand = app.add_subcommand("unlock", "unlock a user that failed passwords locked");
  unlockCommand->add_option("file", path, "system file")->required();
  unlockCommand->add_option("user", user, "user ID")->required();
  unlockCommand->add_option("--client", client, "the user's client")->required();

  std::string seed;
  CLI::App* shuffleCommand = app.add_subcommand(
      "shuffle", "return the rows of SELECTs without ORDER BY shuffled with a seed, or in key order (off)");
  shuffleCommand->add_option("file", path, "system file")->required();
  shuffleCommand->add_option("seed", seed, "a decimal number, or off")->required();

  r3sim::ServeOptions serve;
  int idleSeconds = static_cast<int>(serve.idleTimeout.count() / 1000);
  int frameSeconds = static_cast<int>(serve.frameTimeout.count() / 1000);
  CLI::App* serveCommand = app.add_subcommand(
      "serve", "serve RFC links to system files for the Windows RFC library (127.0.0.1 only)");
  serveCommand->add_option("--port", serve.port, "TCP port; 0 picks a free one (printed first)")
      ->check(CLI::Range(0, 65535));
  serveCommand->add_option("--max-connections", serve.maxConnections, "links served at a time")
      ->check(CLI::Range(1, 4096))
      ->capture_default_str();
  serveCommand->add_option("--idle-timeout", idleSeconds, "seconds a logged-on link may send nothing")
      ->check(CLI::Range(1, 86400))
      ->capture_default_str();
  serveCommand->add_option("--frame-timeout", frameSeconds,
                           "seconds a logon may take, and the longest pause inside a message")
      ->check(CLI::Range(1, 3600))
      ->capture_default_str();

  CLI11_PARSE(app, argc, argv);

  try {
    if (runCommand->parsed()) return r3sim::RunProgramCommand(run, std::cout, std::cerr);
    if (createCommand->parsed()) return r3sim::CreateCommand(path, scale, std::cerr);
    if (usersCommand->parsed()) return r3sim::UsersCommand(path, std::cout, std::cerr);
    if (grantCommand->parsed())
      return r3sim::GrantCommand(path, client, user, group, true, std::cerr);
    if (serveCommand->parsed()) {
      serve.idleTimeout = std::chrono::seconds(idleSeconds);
      serve.frameTimeout = std::chrono::seconds(frameSeconds);
      return r3sim::ServeCommand(serve, std::cout, std::cerr);
    }
    if (importCommand->parsed())
      return r3sim::ImportCommand(path, sources, importOptions, std::cout, std::cerr);
    if (loadCommand->parsed()) return r3sim::LoadCommand(path, table, csv, loadOptions, std::cout, std::cerr);
    if (unlockCommand->parsed()) return r3sim::UnlockCommand(path, client, user, std::cerr);
    if (shuffleCommand->parsed()) return r3sim::ShuffleCommand(path, seed, std::cerr);
    if (revokeCommand->parsed())
      return r3sim::GrantCommand(path, client, user, group, false, std::cerr);
  } catch (const std::exception& e) {
    std::cerr << "r3sim: " << e.what() << "\n";
    return 2;
  }
  return 2;
}
