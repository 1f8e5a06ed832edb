// r3sim run.
#include "run_command.h"

#include <ostream>

#include "abap/getdata_runner.h"
#include "program_file.h"
#include "system/code_page.h"
#include "system/field_types.h"
#include "system/sap_system.h"
#include "system/system_admin.h"

namespace r3sim {
namespace {

// The tool works on the file directly and asks for no password, but it runs
// a program only as a user that the system knows in that client.
bool UserExists(const std::string& path, const std::string& client, const std::string& user,
                std::string& error) {
  std::vector<UserInfo> users;
  if (!ListUsers(path, users, error)) return false;
  for (const UserInfo& info : users)
    if (info.client == client && UpperCase(info.user) == user) return true;
  error = "user " + user + " does not exist in client " + client;
  return false;
}

}  // namespace

int RunProgramCommand(const RunOptions& options, std::ostream& out, std::ostream& err) {
  std::vector<std::string> source;
  std::string error;
  if (!ReadProgramFile(options.programPath, source, error)) {
    err << "r3sim: " << error << "\n";
    return 2;
  }

  abap::Session session{options.client.empty() ? "000" : options.client,
                        UpperCase(options.user.empty() ? "R3SIM" : options.user),
                        UpperCase(options.language.empty() ? "E" : options.language.substr(0, 1))};
  std::unique_ptr<SapSystem> system;
  if (!options.systemPath.empty()) {
    if (options.client.empty() || options.user.empty()) {
      err << "r3sim: --system needs --client and --user\n";
      return 2;
    }
    system = SapSystem::Open(options.systemPath, error);
    if (system == nullptr || !UserExists(options.systemPath, session.client, session.user, error)) {
      err << "r3sim: " << error << "\n";
      return 2;
    }
  }

  abap::RunLimits limits;
  if (options.maxStatements > 0) limits.maxStatements = options.maxStatements;
  abap::GetdataOutcome outcome = abap::RunGetdata(source, session, system.get(), limits);
  using Status = abap::GetdataOutcome::Status;
  switch (outcome.status) {
    case Status::Ok:
      for (const std::string& line : outcome.datatab) {
        std::size_t end = line.find_last_not_of(' ');
        // Shown in UTF-8, as the terminal expects.
        out << Latin1ToUtf8(end == std::string::npos ? std::string() : line.substr(0, end + 1)) << "\n";
      }
      return 0;
    case Status::CompileError:
      err << "syntax error: " << Latin1ToUtf8(outcome.message) << "\n";
      return 1;
    case Status::RuntimeError:
      err << "runtime error: " << Latin1ToUtf8(outcome.message) << "\n";
      return 1;
    case Status::Exception:
      err << "exception " << outcome.exception;
      if (!outcome.message.empty()) err << ": " << Latin1ToUtf8(outcome.message);
      err << "\n";
      return 1;
  }
  return 1;
}

}  // namespace r3sim
