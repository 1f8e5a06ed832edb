// Logons, program runs, connect information and log-offs on several threads
// at once, on the demo system. Built and run under ThreadSanitizer by the
// test command: every process-wide record they share (the RFC option block,
// the registry, the stand-ins' records) must be guarded.
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "connection/sap_connection.h"
#include "remote/program_output_reader.h"
#include "remote/program_runner.h"
#include "driver_system_test.h"

namespace r3test {
namespace {

constexpr int kThreads = 4;
constexpr int kRounds = 3;

// One thread's work: each round logs on (users take turns, so that the
// option block holds different values), runs a program, asks for its
// connect information under a tag of its own and logs off. Returns what
// went wrong, empty when nothing did.
std::string Work(int thread, const std::string& host) {
  static const char* const kUsers[][2] = {{kDemo.user, kDemo.password}, {kPilot.user, kPilot.password}};
  for (int round = 0; round < kRounds; ++round) {
    const char* user = kUsers[(thread + round) % 2][0];
    const char* secret = kUsers[(thread + round) % 2][1];
    std::string where = "thread " + std::to_string(thread) + " round " + std::to_string(round);
    r3::ServerLogonRecord record;
    std::memset(&record, 0, sizeof record);
    std::strcpy(record.serverName, host.c_str());
    std::strcpy(record.options, kDemoOptions);
    std::strcpy(record.userId, user);
    char password[32];
    std::strcpy(password, secret);
    char errorText[255] = "";
    r3::SapConnection* connection = nullptr;
    if (SQLLogOnSQLServerVer16(&record, &connection, password, 1, errorText) != 0) {
      return where + ": logon failed: " + errorText;
    }

    ITAB_H output = ITAB_NULL;
    std::string value = std::to_string(thread) + "-" + std::to_string(round);
    std::string body = "  datatab-text = '" + std::to_string(value.size()) + ":" + value +
                       ":'.\r\n  append datatab";
    int result = r3::RunDictionaryProgram(
        *connection, "program generated.\r\nFORM getdata tables datatab structure zqdtab1024.\r\n",
        body.c_str(), "endform.\r\n", &output, errorText);
    std::string read;
    if (result == 0) {
      r3::ProgramOutputReader reader(output, 1);
      char text[64] = "";
      if (reader.ReadValue(text, 63) == 1) read = text;
    } else if (output != ITAB_NULL) {
      ItDelete(output);
    }

    std::int32_t tag = 100 + thread;
    std::uint32_t lengths[4] = {0, 0, 0, 0};
    std::uint32_t handle = 0;
    std::int32_t info = SQLFetchSAPConnectInfo(tag, nullptr, &lengths[0], nullptr, &lengths[1],
                                               nullptr, &lengths[2], nullptr, &lengths[3], &handle);
    SQLLogOffSQLServer(connection, 0);
    if (result != 0) return where + ": run failed: " + errorText;
    if (read != value) return where + ": read " + read + " instead of " + value;
    if (info != 0 || handle == 0) return where + ": no connect information";
  }
  return "";
}

class ConcurrentConnections : public SystemTest {};

TEST_F(ConcurrentConnections, LogOnRunAndLogOffOnSeveralThreads) {
  std::vector<std::string> problems(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&problems, i] { problems[static_cast<std::size_t>(i)] = Work(i, host_); });
  }
  for (std::thread& thread : threads) thread.join();
  for (const std::string& problem : problems) EXPECT_EQ(problem, "");
  EXPECT_EQ(win32_testing::CurrentCursor(), win32_testing::ArrowCursor());
}

}  // namespace
}  // namespace r3test
