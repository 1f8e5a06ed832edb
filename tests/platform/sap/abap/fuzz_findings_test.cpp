// Inputs the fuzz targets in fuzz/ (or probing around their findings) showed
// to break the runtime. Each is a bad program: it must end in a compile or
// runtime error that names a line, never in a crash, a hang or a blown
// memory budget.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_system.h"
#include "output_items.h"
#include "program_fixtures.h"

namespace r3test {
namespace {

using Status = abap::GetdataOutcome::Status;

// A chain of structure types, each made of two of the one before: the length
// doubles each line and must be refused before it overflows or is allocated.
std::string DoublingStructures(const char* keyword, const char* typing) {
  std::string text = "program x.\n" + std::string(keyword) + ": begin of s0, a(65535), b(65535), end of s0.\n";
  for (int i = 1; i <= 20; ++i) {
    std::string prev = "s" + std::to_string(i - 1);
    text += std::string(keyword) + ": begin of s" + std::to_string(i) + ", a " + typing + " " + prev + ", b " +
            typing + " " + prev + ", end of s" + std::to_string(i) + ".\n";
  }
  return text + "form getdata tables datatab structure zqdtab1024.\nendform.\n";
}

// n string variables, each doubled until it nears the 64 MB a single text
// may hold: together far beyond the run's memory budget.
std::string GrowingStrings(int n) {
  std::string text = "program x.\n";
  for (int i = 0; i < n; ++i) text += "data s" + std::to_string(i) + " type string value `abcdefgh`.\n";
  text += "form getdata tables datatab structure zqdtab1024.\n";
  for (int i = 0; i < n; ++i) {
    text += "do 23 times. concatenate s" + std::to_string(i) + " s" + std::to_string(i) + " into s" +
            std::to_string(i) + ". enddo.\n";
  }
  return text + "endform.\n";
}

// n fields of 1 MB each (a structure of sixteen 65535-character parts).
std::string LargeFields(const char* where, int n) {
  std::string text = "program x.\ntypes: begin of big,\n";
  for (int i = 0; i < 16; ++i) text += "  c" + std::to_string(i) + "(65535),\n";
  text += "end of big.\n";
  std::string fields;
  for (int i = 0; i < n; ++i) fields += "data f" + std::to_string(i) + " type big.\n";
  if (std::string(where) == "global") {
    return text + fields + "form getdata tables datatab structure zqdtab1024.\nendform.\n";
  }
  // Locals of a form that calls itself: each call makes them anew.
  return text + "form getdata tables datatab structure zqdtab1024.\nperform f.\nendform.\nform f.\n" + fields +
         "perform f.\nendform.\n";
}

// One table filled to near the table limit and copied into n others.
std::string CopiedTables(int n) {
  std::string text = "program x.\ndata: begin of t0 occurs 0, c(1000), end of t0.\n";
  for (int i = 1; i <= n; ++i) text += "data t" + std::to_string(i) + " like t0 occurs 0.\n";
  text += "form getdata tables datatab structure zqdtab1024.\ndo 3000 times. append t0. enddo.\n";
  for (int i = 1; i <= n; ++i) text += "t" + std::to_string(i) + "[] = t0[].\n";
  return text + "endform.\n";
}

struct FuzzCase {
  const char* name;
  std::string program;
  Status status;
  const char* message;  // expected start of the message
};

TEST(FuzzFindings, EndInAnErrorWithALine) {
  const FuzzCase cases[] = {
      {"doubling TYPES structures", DoublingStructures("types", "type"), Status::CompileError,
       "line 6: structure S4 is longer than"},
      {"doubling DATA structures", DoublingStructures("data", "like"), Status::CompileError,
       "line 6: structure S4 is longer than"},
      {"strings that keep growing", GrowingStrings(40), Status::RuntimeError,
       "line 43: TSV_TNEW_PAGE_ALLOC_FAILED: the program's data grew beyond"},
      {"copies of a large table", CopiedTables(60), Status::RuntimeError,
       "line 85: TSV_TNEW_PAGE_ALLOC_FAILED: the program's data grew beyond"},
      {"global fields beyond the budget", LargeFields("global", 100), Status::RuntimeError,
       "line 1: TSV_TNEW_PAGE_ALLOC_FAILED"},
      {"local fields of a recursion", LargeFields("local", 10), Status::RuntimeError,
       "line 34: TSV_TNEW_PAGE_ALLOC_FAILED"},
  };
  abap::RunLimits limits;
  limits.maxStatements = 100000;
  limits.maxTableBytes = 4 << 20;
  limits.maxMemoryBytes = 64 << 20;
  for (const FuzzCase& c : cases) {
    SCOPED_TRACE(c.name);
    abap::GetdataOutcome out = abap::RunGetdata(ProgramLines(c.program), TestSession(), nullptr, limits);
    EXPECT_EQ(out.status, c.status);
    EXPECT_EQ(out.message.rfind(c.message, 0), 0u) << out.message;
    EXPECT_TRUE(out.datatab.empty());
  }
}

// Loops that used to run until the statement limit: DO with a count of 0 or
// less, and a LOOP whose body inserts lines before the current one.
TEST(FuzzFindings, LoopsEndOnTheirOwn) {
  struct LoopCase {
    const char* name;
    const char* body;
    std::vector<std::string> items;
  };
  const LoopCase cases[] = {
      {"DO with a negative count", "do -5 times. datatab-text = 'x'. append datatab. enddo.\n", {}},
      {"DO 0 TIMES", "data n type i.\ndo n times. datatab-text = 'x'. append datatab. enddo.\n", {}},
      {"INSERT before the current line",
       "datatab-text = 'a'. append datatab. datatab-text = 'b'. append datatab.\n"
       "loop at datatab.\ninsert datatab index 1.\nendloop.\n",
       {"b", "a", "a", "b"}},
      {"REFRESH inside the LOOP",
       "datatab-text = 'a'. append datatab. append datatab.\n"
       "loop at datatab.\nrefresh datatab.\nendloop.\n",
       {}},
  };
  abap::RunLimits limits;
  limits.maxStatements = 1000;
  for (const LoopCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string program =
        std::string("program x.\nform getdata tables datatab structure zqdtab1024.\n") + c.body + "endform.\n";
    abap::GetdataOutcome out = abap::RunGetdata(ProgramLines(program), TestSession(), nullptr, limits);
    ASSERT_EQ(out.status, Status::Ok) << out.message;
    std::vector<std::string> texts;
    for (const std::string& line : out.datatab) texts.push_back(line.substr(0, line.find_last_not_of(' ') + 1));
    EXPECT_EQ(texts, c.items);
  }
}

}  // namespace
}  // namespace r3test
