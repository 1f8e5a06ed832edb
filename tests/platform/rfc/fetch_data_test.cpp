// Z_KVR_FETCH_DATA through the library: the round trip of source and output
// tables, how compile errors, runtime errors and raised exceptions reach the
// caller, and the call trace.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "rfc_fixture.h"

namespace rfctest {
namespace {

namespace fs = std::filesystem;
using Status = abap::GetdataOutcome::Status;

std::string Trimmed(const char* line, std::size_t length) {
  std::string text(line, length);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

class FetchData : public RfcTest {
 protected:
  void SetUp() override {
    RfcTest::SetUp();
    handle_ = OpenGood();
    ASSERT_NE(handle_, RFC_HANDLE_NULL);
    source_ = ItCreate("KVR_GETDATA_SOURCE", 72, 0, 0);
    output_ = ItCreate("KVR_DATA", 1024, 0, 0);
  }
  void TearDown() override {
    ItDelete(source_);
    ItDelete(output_);
    RfcClose(handle_);
    RfcTest::TearDown();
  }

  // Sends lines as the program the way the driver does (RfcCall, then
  // RfcReceive with the same table list); returns the return code.
  RFC_RC Run(const std::vector<std::string>& lines) {
    ItFree(source_);
    for (const std::string& text : lines)
      std::memcpy(ItAppLine(source_), text.data(), std::min<std::size_t>(text.size(), 72));
    RFC_TABLE tables[3] = {};
    tables[0].name = "KVR_DATA";
    tables[0].nlen = 8;
    tables[0].ithandle = output_;
    tables[1].name = "KVR_GETDATA_SOURCE";
    tables[1].nlen = 18;
    tables[1].ithandle = source_;
    RFC_PARAMETER none[1] = {};
    RFC_RC rc = RfcCall(handle_, "Z_KVR_FETCH_DATA", none, tables);
    if (rc != RFC_OK) return rc;
    char* name = nullptr;
    rc = RfcReceive(handle_, none, tables, &name);
    exception_ = name != nullptr ? name : "<null>";
    return rc;
  }

  std::vector<std::string> Output() {
    std::vector<std::string> lines;
    for (unsigned n = 1; ItGetLine(output_, n) != nullptr; ++n)
      lines.push_back(Trimmed(static_cast<const char*>(ItGetLine(output_, n)), 1024));
    return lines;
  }

  RFC_HANDLE handle_ = RFC_HANDLE_NULL;
  ITAB_H source_ = ITAB_NULL;
  ITAB_H output_ = ITAB_NULL;
  std::string exception_;
};

// A runner that answers each source line with "<line number>:<line>" and
// records what it was given.
struct EchoRunner {
  std::vector<std::string>* seen;
  abap::Session* session;
  abap::GetdataOutcome operator()(const std::vector<std::string>& source, const abap::Session& s,
                                  abap::SystemServices* services) const {
    *seen = source;
    *session = s;
    abap::GetdataOutcome outcome;
    if (services == nullptr) outcome.status = Status::RuntimeError;
    for (std::size_t i = 0; i < source.size(); ++i) {
      std::string line = std::to_string(i + 1) + ":" + Trimmed(source[i].data(), source[i].size());
      line.resize(1024, ' ');
      outcome.datatab.push_back(line);
    }
    return outcome;
  }
};

TEST_F(FetchData, RoundTripGivesTheRunnerFixedLinesAndReturnsItsOutput) {
  std::vector<std::string> seen;
  abap::Session session;
  rfcsim::testing::SetGetdataRunner(EchoRunner{&seen, &session});
  ItAppLine(output_);  // left over from an earlier run: replaced, not kept

  std::string holdsBreak = "WRITE 'a\nb'.";
  ASSERT_EQ(Run({"REPORT zq.", holdsBreak, ""}), RFC_OK) << LastError().message;
  ASSERT_EQ(seen.size(), 3u) << "one program line per source line, also with a line break in it";
  for (const std::string& line : seen) EXPECT_EQ(line.size(), 72u);
  EXPECT_EQ(seen[1].substr(0, holdsBreak.size()), holdsBreak);
  EXPECT_EQ(session.client, "100");
  EXPECT_EQ(session.user, "DEVELOPER") << "user IDs travel in upper case";
  EXPECT_EQ(session.language, "E");

  EXPECT_EQ(Output(), (std::vector<std::string>{"1:REPORT zq.", "2:" + holdsBreak, "3:"}));
  EXPECT_EQ(ItFill(source_), 3u) << "the source table comes back unchanged";
}

TEST_F(FetchData, FailuresReachTheCallerAsARealSystemReportsThem) {
  struct Case {
    const char* name;
    Status status;
    const char* raised;
    RFC_RC rc;
    const char* exception;
    const char* key;
    bool linkSurvives;
  };
  const Case cases[] = {
      {"compile error", Status::CompileError, "", RFC_EXCEPTION, "SYNTAX_ERROR", "SYNTAX_ERROR", true},
      {"runtime error", Status::RuntimeError, "", RFC_SYS_EXCEPTION, "SYSTEM_FAILURE",
       "RFC_ERROR_SYSTEM_FAILURE", false},
      {"raised exception", Status::Exception, "KVR_SECURITY_ERROR", RFC_EXCEPTION,
       "KVR_SECURITY_ERROR", "KVR_SECURITY_ERROR", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rfcsim::testing::SetGetdataRunner(
        [&c](const std::vector<std::string>&, const abap::Session&, abap::SystemServices*) {
          abap::GetdataOutcome outcome;
          outcome.status = c.status;
          outcome.exception = c.raised;
          outcome.message = "Line 2: the problem";
          return outcome;
        });
    ItFree(output_);
    std::memcpy(ItAppLine(output_), "kept", 4);
    EXPECT_EQ(Run({"REPORT zq."}), c.rc);
    EXPECT_EQ(exception_, c.exception);
    RFC_ERROR_INFO info = LastError();
    EXPECT_STREQ(info.key, c.key);
    if (c.status != Status::Exception) {
      EXPECT_STREQ(info.message, "Line 2: the problem");
    }
    EXPECT_EQ(Output(), std::vector<std::string>{"kept"}) << "a failed call hands back no table";
    EXPECT_EQ(PingLink(handle_) == RFC_OK, c.linkSurvives);
    if (!c.linkSurvives) {
      RfcClose(handle_);
      handle_ = OpenGood();
    }
  }
}

// A real system generates at most 36 temporary subroutine pools in one
// session; a program that does not compile generates none.
TEST_F(FetchData, TheThirtySeventhProgramOfALinkDumps) {
  const std::vector<std::string> good = {"REPORT zq.", "FORM getdata TABLES datatab STRUCTURE zqdtab1024.",
                                         "ENDFORM."};
  ASSERT_EQ(Run({"REPORT zq.", "nosuchstatement."}), RFC_EXCEPTION);
  for (int run = 1; run <= 36; ++run) ASSERT_EQ(Run(good), RFC_OK) << run << ": " << LastError().message;
  EXPECT_EQ(Run(good), RFC_SYS_EXCEPTION);
  EXPECT_EQ(exception_, "SYSTEM_FAILURE");
  EXPECT_EQ(std::string(LastError().message).rfind("GENERATE_SUBPOOL_DIR_FULL: ", 0), 0u)
      << LastError().message;
  EXPECT_NE(PingLink(handle_), RFC_OK) << "the dump ended the session";
  RfcClose(handle_);
  handle_ = OpenGood();
  EXPECT_EQ(Run(good), RFC_OK) << "a new link is a new session";
}

std::string FileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(FetchData, TraceWritesEachProgramAndItsOutputButNoLogon) {
  fs::path folder = fs::temp_directory_path() / ("rfc-trace-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  ASSERT_EQ(::setenv("R3SIM_TRACE", folder.c_str(), 1), 0);
  std::vector<std::string> seen;
  abap::Session session;
  rfcsim::testing::SetGetdataRunner(EchoRunner{&seen, &session});
  ASSERT_EQ(Run({"REPORT zq.   ", "  FORM getdata."}), RFC_OK);
  rfcsim::testing::SetGetdataRunner(
      [](const std::vector<std::string>&, const abap::Session&, abap::SystemServices*) {
        abap::GetdataOutcome outcome;
        outcome.status = Status::CompileError;
        outcome.message = "Line 1: REPORT expected";
        return outcome;
      });
  ASSERT_EQ(Run({"garbage"}), RFC_EXCEPTION);
  ::unsetenv("R3SIM_TRACE");

  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
    EXPECT_EQ(FileText(entry.path()).find(kPassword), std::string::npos)
        << entry.path() << " holds the password";
  }
  std::sort(names.begin(), names.end());
  ASSERT_EQ(names.size(), 4u);
  // Numbers go on from earlier traces of this process; a pair shares one.
  EXPECT_EQ(names[0].substr(4), "-output.txt");
  EXPECT_EQ(names[1].substr(4), "-program.abap");
  EXPECT_EQ(names[0].substr(0, 4), names[1].substr(0, 4));
  EXPECT_EQ(FileText(folder / names[1]), "REPORT zq.\n  FORM getdata.\n");
  EXPECT_EQ(FileText(folder / names[0]), "1:REPORT zq.\n2:  FORM getdata.\n");
  EXPECT_EQ(FileText(folder / names[3]), "garbage\n");
  EXPECT_EQ(FileText(folder / names[2]), "*** EXCEPTION SYNTAX_ERROR: Line 1: REPORT expected\n");
  fs::remove_all(folder);
}

TEST_F(FetchData, RealRuntimeRunsGetdata) {
  const std::vector<std::string> program = {
      "REPORT zq.",
      "FORM getdata TABLES datatab STRUCTURE zqdtab1024.",
      "  datatab-text = '3:ABC:'.",
      "  APPEND datatab.",
      "  datatab-text = sy-langu.",
      "  APPEND datatab.",
      "ENDFORM.",
  };
  ASSERT_EQ(Run(program), RFC_OK) << LastError().message;
  EXPECT_EQ(Output(), (std::vector<std::string>{"3:ABC:", "E"}));

  EXPECT_EQ(Run({"REPORT zq.", "FORM getdata TABLES datatab STRUCTURE zqdtab1024.",
                 "  nosuchstatement.", "ENDFORM."}),
            RFC_EXCEPTION);
  EXPECT_EQ(exception_, "SYNTAX_ERROR");
  EXPECT_NE(std::string(LastError().message).find("line 3"), std::string::npos)
      << "the message names the line: " << LastError().message;

  EXPECT_EQ(Run({"REPORT zq.", "FORM getdata TABLES datatab STRUCTURE zqdtab1024.",
                 "  RAISE kvr_object_not_found.", "ENDFORM."}),
            RFC_EXCEPTION);
  EXPECT_EQ(exception_, "KVR_OBJECT_NOT_FOUND");
}

}  // namespace
}  // namespace rfctest
