#include "r3report_run.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "demo_system.h"

extern char** environ;

namespace r3test {
namespace {

class Scratch {
 public:
  Scratch() {
    char folder[] = "/tmp/r3report-XXXXXX";
    if (mkdtemp(folder) != nullptr) folder_ = folder;
  }
  ~Scratch() {
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }
  std::string folder_;
};

std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The test's environment with the changes applied, as execve takes it.
std::vector<std::string> ChangedEnvironment(const std::vector<std::string>& changes) {
  std::vector<std::string> variables;
  for (char** entry = environ; *entry != nullptr; ++entry) variables.emplace_back(*entry);
  for (const std::string& change : changes) {
    const std::string name = change.substr(0, change.find('='));
    variables.erase(std::remove_if(variables.begin(), variables.end(),
                                   [&name](const std::string& v) { return v.rfind(name + "=", 0) == 0; }),
                    variables.end());
    if (change.find('=') != std::string::npos) variables.push_back(change);
  }
  return variables;
}

// The demo system's password and file; programs on another system stay out
// of the program trace, which abaplint checks against the demo dictionary.
std::vector<std::string> SystemEnvironment(const std::string& password, const std::string& system) {
  std::vector<std::string> environment = {"R3_PASSWORD=" + password, "R3_SYSTEM=" + system};
  if (system != DemoSystemPath()) environment.push_back("R3SIM_TRACE=");
  return environment;
}

}  // namespace

const std::string& ScratchFolder() {
  static Scratch scratch;
  return scratch.folder_;
}

Result R3reportIn(const std::vector<std::string>& environment, const std::vector<std::string>& args) {
  const std::string errors = ScratchFolder() + "/stderr.txt";
  // env takes the variables to remove before those to set.
  std::string command = "env";
  for (const std::string& change : environment) {
    if (change.find('=') == std::string::npos) command += " -u " + Quoted(change);
  }
  for (const std::string& change : environment) {
    if (change.find('=') != std::string::npos) command += " " + Quoted(change);
  }
  command += " " + Quoted(R3REPORT_PATH);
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

Result R3report(const std::vector<std::string>& args, const std::string& password) {
  return R3reportIn(SystemEnvironment(password, DemoSystemPath()), args);
}

Result R3reportOn(const std::string& system, const std::vector<std::string>& args) {
  return R3reportIn(SystemEnvironment("demo", system), args);
}

Rows ParseCsv(const std::string& text) {
  Rows rows;
  Row row;
  std::string field;
  bool quoted = false;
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
      quoted = true;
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
    }
  }
  if (!row.empty() || !field.empty()) {
    row.push_back(field);
    rows.push_back(row);
  }
  return rows;
}

Rows Records(const Result& result) {
  Rows rows = ParseCsv(result.out);
  if (!rows.empty()) rows.erase(rows.begin());
  std::sort(rows.begin(), rows.end());
  return rows;
}

Rows Sql(const std::string& query) {
  Rows rows;
  ForEachDemoSqlRow(query, [&rows](sqlite3_stmt* statement) {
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

std::vector<std::string> With(std::vector<std::string> args, const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

OnTerminal::OnTerminal(const std::vector<std::string>& environment, const std::vector<std::string>& args,
                       unsigned short columns) {
  std::vector<std::string> variables = ChangedEnvironment(environment);
  std::vector<char*> envp;
  for (std::string& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);
  std::vector<std::string> words = {R3REPORT_PATH};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  winsize size{};
  size.ws_row = 24;
  size.ws_col = columns;
  pid_ = forkpty(&master_, nullptr, nullptr, &size);
  if (pid_ == 0) {
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  // Held open, so that the terminal and its settings outlive the program.
  if (pid_ > 0) slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
}

OnTerminal::~OnTerminal() {
  if (pid_ > 0 && status_ == -1) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (slave_ >= 0) close(slave_);
  if (master_ >= 0) close(master_);
}

bool OnTerminal::Drain(int milliseconds) {
  pollfd fd{master_, POLLIN, 0};
  if (poll(&fd, 1, milliseconds) <= 0) return false;
  char buffer[4096];
  ssize_t n = read(master_, buffer, sizeof buffer);
  if (n <= 0) return false;
  screen_.append(buffer, static_cast<std::size_t>(n));
  return true;
}

bool OnTerminal::WaitFor(const std::string& text) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (screen_.find(text) == std::string::npos) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    if (!Drain(100) && status_ == -1 && waitpid(pid_, &status_, WNOHANG) == pid_) {
      while (Drain(100)) {
      }
      return screen_.find(text) != std::string::npos;
    }
  }
  return true;
}

bool OnTerminal::WaitForSettings(bool (*done)(const termios&)) {
  for (int i = 0; i < 100; ++i) {
    if (done(Settings())) return true;
    Drain(50);
  }
  return false;
}

void OnTerminal::Type(const std::string& keys) {
  if (write(master_, keys.data(), keys.size()) < 0) ADD_FAILURE() << "cannot type on the terminal";
}

int OnTerminal::Finish() {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (status_ == -1 && std::chrono::steady_clock::now() < deadline) {
    Drain(100);
    if (waitpid(pid_, &status_, WNOHANG) != pid_) status_ = -1;
  }
  while (Drain(100)) {
  }
  return status_;
}

termios OnTerminal::Settings() const {
  termios settings{};
  tcgetattr(slave_, &settings);
  return settings;
}

}  // namespace r3test
