// The program runner on the demo system: output tables, the reopen after 35
// runs and after a lost link, exceptions, and the lines the server receives.
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "connection/sap_connection.h"
#include "interface/result_codes.h"
#include "remote/program_output_reader.h"
#include "remote/program_runner.h"
#include "resources/resource_ids.h"
#include "driver_system_test.h"

namespace r3test {
namespace {

constexpr const char* kHead = "program generated.\r\nFORM getdata tables datatab structure zqdtab1024.\r\n";

// A program whose output is the one line `output`.
std::string Body(const std::string& output) { return "  datatab-text = '" + output + "'.\r\n  append datatab"; }

class RunnerTest : public SystemTest {
 protected:
  void SetUp() override {
    SystemTest::SetUp();
    connection_ = LogOnSilently();
    ASSERT_NE(connection_, nullptr);
    RfcTestReset();  // count from here
  }
  void TearDown() override {
    if (output_ != ITAB_NULL) ItDelete(output_);
    r3::LogOff(connection_);
    SystemTest::TearDown();
  }

  int RunProgram(const std::string& output) {
    std::string body = Body(output);
    return r3::RunDictionaryProgram(*connection_, kHead, body.c_str(), "endform.\r\n", &output_,
                                    errorText_);
  }

  std::vector<std::string> Values() {
    r3::ProgramOutputReader reader(output_, 0);
    std::vector<std::string> values;
    char value[100];
    while (reader.ReadValue(value, 99) == 1) values.emplace_back(value);
    return values;
  }

  // The handle the connect information hands out for the connection.
  RFC_HANDLE RegisteredHandle() {
    r3::DriverLockGuard lock;
    r3::RegistryEntry* entry = r3::Registry().FindByOwner(connection_);
    return entry == nullptr ? 12345u : entry->rfcHandle;
  }

  r3::SapConnection* connection_ = nullptr;
  ITAB_H output_ = ITAB_NULL;
  char errorText_[255] = "";
};

TEST_F(RunnerTest, CallerHeldTableShowsOnlyTheLastRun) {
  ASSERT_EQ(RunProgram("1:A:"), 0) << errorText_;
  EXPECT_EQ(Values(), std::vector<std::string>{"A"});
  ITAB_H first = output_;
  ASSERT_EQ(RunProgram("1:B:"), 0) << errorText_;
  EXPECT_EQ(output_, first) << "the caller's table is reused";
  EXPECT_EQ(Values(), std::vector<std::string>{"B"});
  EXPECT_EQ(RfcTestLiveTables(), 1u) << "the source tables are gone";
}

TEST_F(RunnerTest, TheThirtySixthRunOpensANewLink) {
  for (int run = 1; run <= 35; ++run) ASSERT_EQ(RunProgram("1:A:"), 0) << run << ": " << errorText_;
  EXPECT_EQ(RfcTestLinksOpened(), 0u);
  RFC_HANDLE old = connection_->rfcHandle;
  ASSERT_EQ(RunProgram("1:A:"), 0) << errorText_;
  EXPECT_EQ(RfcTestLinksOpened(), 1u);
  EXPECT_EQ(RfcTestOpenLinks(), 1u) << "the spent link was closed";
  EXPECT_NE(connection_->rfcHandle, old);
  EXPECT_EQ(connection_->runCount, 1u);
  EXPECT_EQ(RegisteredHandle(), connection_->rfcHandle) << "the registry follows the new link";
}

// The server's session of a link generates at most 36 programs and dumps
// on the next: with the reopen, no run of many on one connection dumps and
// is repeated.
TEST_F(RunnerTest, ManyRunsStayWithinTheProgramsALinkMayGenerate) {
  const unsigned runs = 3 * 35 + 1;
  for (unsigned run = 1; run <= runs; ++run) ASSERT_EQ(RunProgram("1:A:"), 0) << run << ": " << errorText_;
  EXPECT_EQ(RfcTestLinksOpened(), 3u);
  EXPECT_EQ(RfcTestCallsMade(), runs + 3) << "the runs and each new link's check call, no repeated run";
}

struct LostLinkCase {
  const char* name;
  std::vector<unsigned> lostCalls;  // calls counted from the run's start; a reopen's RFCPING counts
  unsigned refusedOpen;             // 0: none
  int result;
  unsigned linksOpened;
  unsigned linksOpenAfter;
};

TEST_F(RunnerTest, LostLinks) {
  const LostLinkCase cases[] = {
      {"lost once, repeated on a new link", {1}, 0, 0, 1, 1},
      {"lost again on the new link", {1, 3}, 0, 1, 1, 1},
      {"the reopen is refused", {1}, 1, 1, 0, 0},
  };
  for (const LostLinkCase& c : cases) {
    RfcTestReset();
    for (unsigned call : c.lostCalls) RfcTestLoseLinkAtCall(call);
    if (c.refusedOpen != 0) RfcTestRefuseOpen(c.refusedOpen);
    std::strcpy(errorText_, "");
    EXPECT_EQ(RunProgram("1:A:"), c.result) << c.name;
    EXPECT_EQ(RfcTestLinksOpened(), c.linksOpened) << c.name;
    EXPECT_EQ(RfcTestOpenLinks(), c.linksOpenAfter) << c.name << ": the failed link was not closed";
    EXPECT_EQ(RegisteredHandle(), connection_->rfcHandle) << c.name;
    EXPECT_EQ(connection_->runCount, 1u) << c.name;
    if (c.result != 0) {
      EXPECT_EQ(std::string(errorText_).rfind("R/3 error:\n\n", 0), 0u) << c.name << ": " << errorText_;
    }
    // The next run starts over on a working link.
    EXPECT_EQ(RunProgram("1:B:"), 0) << c.name << ": " << errorText_;
    EXPECT_EQ(Values(), std::vector<std::string>{"B"}) << c.name;
  }
}

// A connection opened through the logon dialog reopens its link without it,
// as every reopen does: after 35 runs and after a lost link.
TEST_F(RunnerTest, AReopenNeverShowsTheLogonDialog) {
  win32_testing::SetScript({win32_testing::ExpectDialog(IDD_LOGON), win32_testing::Press(IDOK)});
  r3::ServerLogonRecord record = Record();
  r3::SapConnection* connection = nullptr;
  char password[32] = "";
  std::strcpy(password, kDemo.password);
  ASSERT_EQ(SQLLogOnSQLServerVer16(&record, &connection, password, 0, errorText_), 0) << errorText_;
  ASSERT_EQ(win32_testing::Dialogs().size(), 1u);
  struct Case {
    const char* name;
    std::function<void()> arrange;
  };
  const Case cases[] = {
      {"after 35 runs", [connection] { connection->runCount = 35; }},
      {"after a lost link", [] { RfcTestLoseLinkAtCall(1); }},
  };
  for (const Case& c : cases) {
    RfcTestReset();
    c.arrange();
    std::string body = Body("1:R:");
    EXPECT_EQ(r3::RunDictionaryProgram(*connection, kHead, body.c_str(), "endform.\r\n", &output_, errorText_), 0)
        << c.name << ": " << errorText_;
    EXPECT_EQ(RfcTestLinksOpened(), 1u) << c.name;
    EXPECT_EQ(win32_testing::Dialogs().size(), 1u) << c.name << ": the dialog was shown again";
    EXPECT_EQ(Values(), std::vector<std::string>{"R"}) << c.name;
  }
  for (const std::string& error : win32_testing::ScriptErrors()) ADD_FAILURE() << error;
  EXPECT_EQ(SQLLogOffSQLServer(connection, 0), 0);
}

// An error text longer than the caller's buffer is cut to the 254
// characters it takes and a NUL; nothing after the buffer is written.
TEST_F(RunnerTest, ALongErrorTextIsCutToTheCallersBuffer) {
  const std::string exception(127, 'E');  // the longest the RFC library's fault takes
  RfcTestRaiseAtCall(1, exception.c_str());
  char buffer[r3::kErrorTextSize + 64];
  std::memset(buffer, '#', sizeof buffer);
  std::string body = Body("1:A:");
  EXPECT_EQ(r3::RunDictionaryProgram(*connection_, kHead, body.c_str(), "endform.\r\n", &output_, buffer), 1);
  const std::string text(buffer, r3::kErrorTextSize - 1);
  EXPECT_EQ(text.rfind("R/3 error:\n" + exception + "\nFunction module Z_KVR_FETCH_DATA raised exception EEE", 0),
            0u)
      << text;
  EXPECT_EQ(text.find('\0'), std::string::npos) << "the text fills the buffer";
  EXPECT_EQ(buffer[r3::kErrorTextSize - 1], '\0');
  EXPECT_EQ(std::string(buffer + r3::kErrorTextSize, 64), std::string(64, '#')) << "written past the buffer";
}

// A connection that was logged off is not run on and not touched.
TEST_F(RunnerTest, LoggedOffConnectionIsNotRun) {
  r3::SapConnection* gone = LogOnSilently();
  ASSERT_NE(gone, nullptr);
  ASSERT_EQ(SQLLogOffSQLServer(gone, 0), 0);
  unsigned callsBefore = RfcTestCallsMade();
  std::strcpy(errorText_, "untouched");
  std::string body = Body("1:A:");
  EXPECT_EQ(r3::RunDictionaryProgram(*gone, kHead, body.c_str(), "endform.\r\n", &output_,
                                     errorText_),
            12);
  const char* const lines[] = {"program generated."};
  r3::SourceLineArray list(lines, 1);
  EXPECT_EQ(r3::RunQueryProgram(*gone, list, list, list, &output_, errorText_), 12);
  EXPECT_EQ(RfcTestCallsMade(), callsBefore);
  EXPECT_EQ(output_, ITAB_NULL);
  EXPECT_STREQ(errorText_, "untouched");
}

TEST_F(RunnerTest, Exceptions) {
  struct Case {
    const char* exception;
    int result;
  };
  const Case cases[] = {
      {"KVR_SECURITY_ERROR", 4}, {"kvr_security_error", 4}, {"KVR_OBJECT_NOT_FOUND", 1}};
  for (const Case& c : cases) {
    RfcTestRaiseAtCall(1, c.exception);
    EXPECT_EQ(RunProgram("1:A:"), c.result) << c.exception;
    std::string text = errorText_;
    EXPECT_EQ(text.rfind(std::string("R/3 error:\n") + c.exception + "\n", 0), 0u) << text;
    RfcTestReset();
  }
}

// A program checks S_TABU_DIS for a table's authorization group the way the
// field-list programs do and raises kvr_security_error when the user lacks
// it; other exceptions of a program are plain failures.
TEST_F(RunnerTest, ExceptionsRaisedByPrograms) {
  const std::string head = std::string(kHead).insert(std::strlen("program generated.\r\n"),
                                                     "TABLES: TDDAT.\r\n");
  auto securityCheck = [](const char* table) {
    return std::string("  select single * from tddat where tabname = '") + table + "'.\r\n" +
           "  if sy-subrc <> 0 or tddat-cclass = space.\r\n"
           "    tddat-cclass = '&NC&'.\r\n"
           "  endif.\r\n"
           "  authority-check object 'S_TABU_DIS'\r\n"
           "    id 'DICBERCLS' field tddat-cclass\r\n"
           "    id 'ACTVT' field '03'.\r\n"
           "  if sy-subrc NE 0. raise kvr_security_error. endif.\r\n" +
           Body("2:OK:");
  };
  struct Case {
    const char* name;
    const char* user;
    const char* password;
    std::string statement;
    int result;
    const char* firstLines;  // how the error text begins; null for success
  };
  const Case cases[] = {
      {"display allowed", kLimited.user, kLimited.password, securityCheck("MARA"), 0, nullptr},
      {"display refused", kLimited.user, kLimited.password, securityCheck("VBAK"), 4,
       "R/3 error:\nKVR_SECURITY_ERROR\n"},
      {"every group allowed", kDemo.user, kDemo.password, securityCheck("VBAK"), 0, nullptr},
      {"another exception", kDemo.user, kDemo.password, "  raise kvr_object_not_found.\r\n" + Body("2:NO:"), 1,
       "R/3 error:\nKVR_OBJECT_NOT_FOUND\n"},
  };
  for (const Case& c : cases) {
    r3::SapConnection* connection = LogOnSilently(c.user, c.password);
    ASSERT_NE(connection, nullptr) << c.name;
    std::strcpy(errorText_, "");
    EXPECT_EQ(r3::RunDictionaryProgram(*connection, head.c_str(), c.statement.c_str(), "endform.\r\n",
                                       &output_, errorText_),
              c.result)
        << c.name << ": " << errorText_;
    if (c.firstLines == nullptr) {
      EXPECT_EQ(Values(), std::vector<std::string>{"OK"}) << c.name;
    } else {
      EXPECT_EQ(std::string(errorText_).rfind(c.firstLines, 0), 0u) << c.name << ": " << errorText_;
    }
    EXPECT_EQ(SQLLogOffSQLServer(connection, 0), 0);
  }
}

TEST_F(RunnerTest, ProgramErrorsAndTableFailures) {
  {
    TraceOff trace;  // this program does not compile, on purpose
    EXPECT_EQ(r3::RunDictionaryProgram(*connection_, kHead, "  this is no abap", "endform.\r\n",
                                       &output_, errorText_),
              1);
    EXPECT_EQ(std::string(errorText_).rfind("R/3 error:\nSYNTAX_ERROR\n", 0), 0u) << errorText_;
  }

  ItDelete(output_);
  output_ = ITAB_NULL;
  RfcTestFailItCreate(1);
  EXPECT_EQ(RunProgram("1:A:"), 1);
  EXPECT_EQ(std::string(errorText_).rfind("R/3 error:\nUnable to allocate storage for data\n", 0), 0u)
      << errorText_;
  EXPECT_EQ(output_, ITAB_NULL);

  ASSERT_EQ(RunProgram("1:A:"), 0) << errorText_;
  RfcTestFailItCreate(1);  // the output table exists: this is the source table
  EXPECT_EQ(RunProgram("1:A:"), 1);
  EXPECT_EQ(std::string(errorText_).rfind("R/3 error:\nUnable to allocate storage for program\n", 0), 0u)
      << errorText_;

  r3::heap_testing::FailAllocation(1);
  EXPECT_EQ(RunProgram("1:A:"), 2) << "no memory for the program text";
  r3::heap_testing::FailAllocation(0);
}

TEST_F(RunnerTest, LongQuotedValueIsNotSent) {
  unsigned callsBefore = RfcTestCallsMade();
  EXPECT_EQ(RunProgram(std::string(60, 'V')), 1);
  EXPECT_EQ(RfcTestCallsMade(), callsBefore);
  EXPECT_NE(std::string(errorText_).find("would lose: VVVVVV'."), std::string::npos) << errorText_;
  EXPECT_EQ(RfcTestLiveTables(), 1u) << "only the output table stays";
}

// The lines as the server received them, from the stand-in's trace in a
// folder of the test's own; the programs are then copied on into the folder
// the test command checks, and no traced file may hold the password.
class TracedRunnerTest : public RunnerTest {
 protected:
  void SetUp() override {
    RunnerTest::SetUp();
    if (const char* checked = std::getenv("R3SIM_TRACE")) checkedFolder_ = checked;
    char folder[] = "/tmp/r3trace-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    folder_ = folder;
    setenv("R3SIM_TRACE", folder, 1);
  }
  void TearDown() override {
    for (const auto& item : std::filesystem::directory_iterator(folder_)) {
      std::ifstream file(item.path());
      std::stringstream text;
      text << file.rdbuf();
      EXPECT_EQ(text.str().find(kDemo.password), std::string::npos) << item.path() << " holds the password";
      std::string name = item.path().filename().string();
      // Like the stand-in itself, pass over a checked folder that is not there.
      if (!checkedFolder_.empty() && std::filesystem::is_directory(checkedFolder_) &&
          name.ends_with("-program.abap")) {
        std::filesystem::copy_file(item.path(), checkedFolder_ + "/traced-" + std::to_string(getpid()) +
                                                    "-" + name);
      }
    }
    std::filesystem::remove_all(folder_);
    if (checkedFolder_.empty()) {
      unsetenv("R3SIM_TRACE");
    } else {
      setenv("R3SIM_TRACE", checkedFolder_.c_str(), 1);
    }
    RunnerTest::TearDown();
  }
  // The program of the first call traced since SetUp.
  std::vector<std::string> ReceivedLines() {
    std::string first;
    for (const auto& item : std::filesystem::directory_iterator(folder_)) {
      std::string name = item.path().filename().string();
      if (name.ends_with("-program.abap") && (first.empty() || name < first)) first = name;
    }
    std::ifstream file(folder_ + "/" + first);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    return lines;
  }
  std::string checkedFolder_;
  std::string folder_;
};

TEST_F(TracedRunnerTest, DictionaryProgramLines) {
  std::string comment = "* " + std::string(78, 'c');
  std::string head = std::string(kHead) + "\r\n\r\n" + comment + "\r\n";
  ASSERT_EQ(r3::RunDictionaryProgram(*connection_, head.c_str(), "  datatab-text = '1:A:'.\r\n  append datatab",
                                     "\r\nendform.", &output_, errorText_),
            0)
      << errorText_;
  EXPECT_EQ(ReceivedLines(),
            (std::vector<std::string>{"program generated.",
                                      "FORM getdata tables datatab structure zqdtab1024.",
                                      comment.substr(0, 72), "  datatab-text = '1:A:'.",
                                      "  append datatab.", "endform."}));
}

TEST_F(TracedRunnerTest, QueryProgramLines) {
  const char* const head[] = {"program generated.", ""};
  const char* const forms[] = {"FORM getdata tables datatab structure zqdtab1024.",
                               "  datatab-text = '1:Q:'.", "  append datatab", ""};
  const char* const tail[] = {"endform."};
  r3::SourceLineArray headLines(head, 2), statementLines(forms, 4), tailLines(tail, 1);
  ASSERT_EQ(r3::RunQueryProgram(*connection_, headLines, statementLines, tailLines, &output_, errorText_), 0)
      << errorText_;
  EXPECT_EQ(ReceivedLines(),
            (std::vector<std::string>{"program generated.", "",
                                      "FORM getdata tables datatab structure zqdtab1024.",
                                      "  datatab-text = '1:Q:'.", "  append datatab", "", ".",
                                      "endform."}));
  EXPECT_EQ(Values(), std::vector<std::string>{"Q"});
}

}  // namespace
}  // namespace r3test
