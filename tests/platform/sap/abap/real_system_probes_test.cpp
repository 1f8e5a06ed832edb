// Probe programs with what a real system answers for each: the stand-in
// must refuse what a real system refuses and run what it runs, or a driver
// fault would pass unseen here.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_system.h"

namespace r3test {
namespace {

using Status = abap::GetdataOutcome::Status;

struct Probe {
  const char* name;
  std::vector<std::string> body;  // source lines after FORM getdata (line 4 on)
  Status status;
  const char* answer;  // the start of the message, or the first output line when it runs
};

// A form that calls itself until it is depth calls deep, and writes depth.
std::vector<std::string> Recursion(int depth) {
  return {"perform deep.",
          "datatab-text = n.",
          "condense datatab-text.",
          "append datatab.",
          "endform.",
          "form deep.",
          "n = n + 1.",
          "if n < " + std::to_string(depth) + ".",
          "perform deep.",
          "endif.",
          "endform."};
}

TEST(RealSystemProbes, AnswerAsARealSystemDoes) {
  const Probe probes[] = {
      // A literal ends on its line; a line break inside one is a syntax error,
      // also inside one source line of 72 characters.
      {"LF inside a text literal", {"x = 'ab\ncd'.", "endform."}, Status::CompileError,
       "line 4: literals that take up more than one line are not permitted"},
      {"CR inside a text literal", {"x = 'ab\rcd'.", "endform."}, Status::CompileError,
       "line 4: literals that take up more than one line are not permitted"},
      {"CR LF inside a string literal", {"data s type string.", "s = `ab\r\ncd`.", "endform."},
       Status::CompileError, "line 5: literals that take up more than one line are not permitted"},
      {"a literal closed on its line", {"x = 'ab''cd'.", "datatab-text = x.", "append datatab.", "endform."},
       Status::Ok, "ab'cd"},
      // A real system has no small limit on nested PERFORMs: far deeper
      // than a generated program nests runs.
      {"PERFORMs nested 500 deep", Recursion(500), Status::Ok, "500"},
  };
  for (const Probe& p : probes) {
    SCOPED_TRACE(p.name);
    std::vector<std::string> lines = {"program generated.", "data: x(20), n type i.",
                                      "FORM getdata tables datatab structure zqdtab1024."};
    for (std::string line : p.body) {
      line.resize(72, ' ');  // the lines as the module receives them
      lines.push_back(line);
    }
    abap::GetdataOutcome out = abap::RunGetdata(lines, TestSession(), nullptr);
    EXPECT_EQ(out.status, p.status) << out.message;
    if (p.status == Status::Ok) {
      ASSERT_FALSE(out.datatab.empty());
      EXPECT_EQ(out.datatab[0].substr(0, out.datatab[0].find_last_not_of(' ') + 1), p.answer);
    } else {
      EXPECT_EQ(out.message.rfind(p.answer, 0), 0u) << out.message;
    }
  }
}

}  // namespace
}  // namespace r3test
