// Programs that must not run: compile errors name their line, runtime
// errors stop the run with the line of the statement, endless loops end at
// the configured limit, and garbage never crashes.
#include <gtest/gtest.h>

#include <string>

#include "fake_system.h"
#include "output_items.h"
#include "program_fixtures.h"

namespace r3test {
namespace {

using Status = abap::GetdataOutcome::Status;

const char* kHeader = "program generated.\nFORM getdata tables datatab structure zqdtab1024.\n";

struct ErrorCase {
  const char* name;
  const char* body;     // lines after FORM getdata (line 3 on)
  Status status;
  const char* message;  // expected start of the message
};

std::string RecursionInBlocks() {
  std::string ifs, endifs;
  for (int i = 0; i < 40; ++i) {
    ifs += "if 1 = 1.\n";
    endifs += "endif.\n";
  }
  return "perform f.\nendform.\nform f.\n" + ifs + "perform f.\n" + endifs + "endform.\n";
}
const std::string kRecursionInBlocks = RecursionInBlocks();

TEST(Errors, NameTheLine) {
  const ErrorCase cases[] = {
      {"syntax error", "data x type i.\nx = 1 +.\nendform.\n", Status::CompileError, "line 4: "},
      {"unknown variable", "data x type i.\nx = y.\nendform.\n", Status::CompileError, "line 4: field Y is unknown"},
      {"unknown statement", "frobnicate x.\nendform.\n", Status::CompileError, "line 3: the statement FROBNICATE"},
      {"unclosed literal", "data x(10).\nx = 'abc.\nendform.\n", Status::CompileError, "line 4: literal not closed"},
      {"missing ENDIF", "if 1 = 1.\nendform.\n", Status::CompileError, "line 3: IF is not concluded"},
      {"unknown component", "data: begin of s, a, end of s.\ns-b = 1.\nendform.\n", Status::CompileError,
       "line 4: S has no component B"},
      {"constant changed", "constants c type i value 1.\nc = 2.\nendform.\n", Status::CompileError, "line 4: C is a constant"},
      {"unknown form", "perform nothere.\nendform.\n", Status::CompileError, "line 3: form NOTHERE does not exist"},
      {"wrong parameter count", "perform f using 1.\nendform.\nform f.\nendform.\n", Status::CompileError,
       "line 3: PERFORM F: wrong number of parameters"},
      {"comma without colon", "data a, b.\nendform.\n", Status::CompileError, "line 3: comma without preceding colon"},
      {"LOOP at a field", "data x.\nloop at x.\nendloop.\nendform.\n", Status::CompileError, "line 4: X is not an internal table"},
      {"text that is no number", "data: c(5) value 'abc', i type i.\ni = c.\nendform.\n", Status::RuntimeError,
       "line 4: CONVT_NO_NUMBER"},
      {"offset past the end", "data: c(5), i type i value 6.\nc+i(1) = 'x'.\nendform.\n", Status::RuntimeError,
       "line 4: DATA_OFFSET_TOO_LARGE"},
      {"integer overflow", "data i type i value 2147483647.\ni = i + 1.\nendform.\n", Status::RuntimeError,
       "line 4: COMPUTE_INT_PLUS_OVERFLOW"},
      {"unassigned field symbol", "field-symbols <f>.\ndata x.\nx = <f>.\nendform.\n", Status::RuntimeError,
       "line 5: GETWA_NOT_ASSIGNED"},
      {"database without a system", "data f(30).\nselect single funcname from tfdir into f.\nendform.\n",
       Status::RuntimeError, "line 4: SYSTEM_NOT_AVAILABLE"},
      {"raise", "if 1 = 1. raise kvr_object_not_found. endif.\nendform.\n", Status::Exception, "line 3: exception"},
      {"endless recursion", "perform f.\nendform.\nform f.\nperform f.\nendform.\n", Status::RuntimeError,
       "line 6: STACK_OVERFLOW"},
      // Each call nests many blocks: the stack ends the run before the
      // count of PERFORMs would.
      {"endless recursion in nested blocks", kRecursionInBlocks.c_str(), Status::RuntimeError,
       "line 46: STACK_OVERFLOW"},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    abap::GetdataOutcome out = abap::RunGetdata(ProgramLines(std::string(kHeader) + c.body), TestSession(), nullptr);
    EXPECT_EQ(out.status, c.status);
    EXPECT_EQ(out.message.rfind(c.message, 0), 0u) << out.message;
    EXPECT_TRUE(out.datatab.empty());
  }
}

TEST(Errors, RaiseGivesTheExceptionName) {
  abap::GetdataOutcome out =
      abap::RunGetdata(ProgramLines(std::string(kHeader) + "raise Kvr_Security_Error.\nendform.\n"), TestSession(), nullptr);
  EXPECT_EQ(out.status, Status::Exception);
  EXPECT_EQ(out.exception, "KVR_SECURITY_ERROR");
}

TEST(Errors, EndlessLoopStopsAtTheLimit) {
  const char* bodies[] = {"do.\nenddo.\nendform.\n", "data i type i.\nwhile 1 = 1.\ni = 0.\nendwhile.\nendform.\n"};
  abap::RunLimits limits;
  limits.maxStatements = 10000;
  for (const char* body : bodies) {
    abap::GetdataOutcome out = abap::RunGetdata(ProgramLines(std::string(kHeader) + body), TestSession(), nullptr, limits);
    EXPECT_EQ(out.status, Status::RuntimeError);
    EXPECT_NE(out.message.find("TIME_OUT"), std::string::npos) << out.message;
  }
}

TEST(Errors, GrowingTableStopsAtTheMemoryLimit) {
  abap::RunLimits limits;
  limits.maxTableBytes = 1 << 20;
  abap::GetdataOutcome out =
      abap::RunGetdata(ProgramLines(std::string(kHeader) + "do.\nappend datatab.\nenddo.\nendform.\n"), TestSession(), nullptr, limits);
  EXPECT_EQ(out.status, Status::RuntimeError);
  EXPECT_NE(out.message.find("line 4: TSV_TNEW_PAGE_ALLOC_FAILED"), std::string::npos) << out.message;
}

// Fragments and token soup: every one must end in a status, never a crash.
TEST(Errors, GarbageNeverCrashes) {
  const char* fragments[] = {
      "", ".", ":", ",", "'", "(", ")", "data", "data:", "data x(", "data x(0).", "data x(99999999999).",
      "x = ( ( ( ( ( 1 ) ) ) ) ).", "if", "if 1 = 1", "endif.", "loop at", "perform", "form", "form x.",
      "select", "select * from", "call function", "call 'X'", "concatenate into", "shift", "assign component",
      "data: begin of s, end of s.", "data: begin of s, 0(5), end of s.", "<f> = 1.", "data x. x+1(", "x = -",
      "describe field", "insert", "append", "import", "authority-check object", "raise", "do 5 times",
      "while", "data p type p decimals 20.", "data s type string. s = `abc`.", "data x type x length 3.",
  };
  for (const char* a : fragments) {
    for (const char* b : {"", "endform.", "x = 1."}) {
      std::string program = std::string(kHeader) + a + "\n" + b + "\nendform.\n";
      abap::GetdataOutcome out = abap::RunGetdata(ProgramLines(program), TestSession(), nullptr);
      if (out.status == Status::Ok) {
        EXPECT_EQ(out.datatab.size(), 0u);
      }
    }
  }
  std::string deep = std::string(kHeader);
  for (int i = 0; i < 200; ++i) deep += "if 1 = 1.\n";
  abap::GetdataOutcome out = abap::RunGetdata(ProgramLines(deep), TestSession(), nullptr);
  EXPECT_EQ(out.status, Status::CompileError);
  std::string parens = std::string(kHeader) + "data x type i.\nx =";
  for (int i = 0; i < 100; ++i) parens += "\n(";
  parens += "\n1";
  for (int i = 0; i < 100; ++i) parens += "\n)";
  parens += ".\nendform.\n";
  out = abap::RunGetdata(ProgramLines(parens), TestSession(), nullptr);
  EXPECT_EQ(out.status, Status::CompileError);
}

}  // namespace
}  // namespace r3test
