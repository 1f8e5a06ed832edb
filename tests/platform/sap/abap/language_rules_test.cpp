// Statements whose result a real system fixes in detail: component 0 of a
// structure, parameters generic in their length, the length of a structure
// with alignment gaps, and the overflow of packed arithmetic.
#include <gtest/gtest.h>

#include "fake_system.h"
#include "output_items.h"
#include "program_fixtures.h"

namespace r3test {
namespace {

using Status = abap::GetdataOutcome::Status;

// Runs body in getdata; "perform out using v." adds v's trimmed text and
// ";" to the one output line.
abap::GetdataOutcome RunBody(const std::string& body, const std::string& forms = "") {
  std::string program = "program generated.\ndata outline(1024).\n"
                        "FORM getdata tables datatab structure zqdtab1024.\n" + body +
                        "datatab-text = outline. append datatab.\nendform.\n"
                        "form out using v.\n"
                        "  data t(1024). t = v. shift t left deleting leading space.\n"
                        "  concatenate outline t ';' into outline.\n"
                        "endform.\n" +
                        forms;
  return abap::RunGetdata(ProgramLines(program), TestSession(), nullptr);
}

std::string Output(const abap::GetdataOutcome& out) {
  std::string s = out.datatab.empty() ? std::string() : out.datatab.back();
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

struct Case {
  const char* name;
  const char* body;
  const char* forms;
  const char* output;
};

void ExpectOutputs(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    abap::GetdataOutcome out = RunBody(c.body, c.forms);
    ASSERT_EQ(out.status, Status::Ok) << out.message;
    EXPECT_EQ(Output(out), c.output);
  }
}

TEST(LanguageRules, ComponentZeroIsTheWholeStructure) {
  ExpectOutputs({
      {"by number",
       "data: begin of s, a(2) value 'ab', b(2) value 'cd', end of s.\n"
       "field-symbols <f>.\n"
       "assign component 0 of structure s to <f>.\n"
       "perform out using sy-subrc. perform out using <f>.\n"
       "assign component 3 of structure s to <f>.\n"
       "perform out using sy-subrc.\n",
       "", "0;abcd;4;"},
  });
}

TEST(LanguageRules, GenericParametersTakeAnyLengthOfTheirType) {
  const char* forms =
      "form c_len using p type c. data l type i.\n  describe field p length l. perform out using l.\n"
      "  perform out using p. endform.\n"
      "form n_val using value(p) type n. perform out using p. endform.\n"
      "form x_len changing p type x. data l type i.\n  describe field p length l. perform out using l.\n"
      "  p = 'FF'. endform.\n"
      "form p_dec using p type p. data d type i.\n  describe field p decimals d. perform out using d.\n"
      "  perform out using p. endform.\n"
      "form any_val using value(p) type any. data l type i.\n  describe field p length l. perform out using l.\n"
      "  endform.\n"
      "form lines_of using t type any table. data n type i.\n  describe table t lines n. perform out using n.\n"
      "  endform.\n"
      "form std_lines using t type standard table. data n type i.\n"
      "  n = lines( t ). perform out using n. endform.\n"
      "form any_lines using t type table. data n type i.\n"
      "  n = lines( t ). perform out using n. endform.\n";
  ExpectOutputs({
      {"c of ten characters and a literal",
       "data c10(10) value 'abcdefghij'.\n"
       "perform c_len using c10. perform c_len using 'xyz'.\n",
       forms, "10;abcdefghij;3;xyz;"},
      {"n by value keeps its length", "data n6(6) type n value '42'.\nperform n_val using n6.\n", forms, "000042;"},
      {"x changed in place", "data x3(3) type x.\nperform x_len changing x3.\nperform out using x3.\n", forms,
       "3;FF0000;"},
      {"p keeps its decimals", "data p type p decimals 2 value '1.25'.\nperform p_dec using p.\n", forms,
       "2;1.25;"},
      {"any by value", "data c7(7).\nperform any_val using c7.\n", forms, "7;"},
      {"tables",
       "data: t type standard table of i, i type i.\n"
       "do 3 times. append sy-index to t. enddo.\n"
       "perform lines_of using t. perform std_lines using t.\n"
       "perform any_lines using t.\n",
       forms, "3;3;3;"},
      {"table with header line: its body",
       "data h type i occurs 0 with header line.\n"
       "do 2 times. append sy-index to h. enddo.\n"
       "perform lines_of using h.\n",
       forms, "2;"},
  });
  // The type itself still has to match.
  abap::GetdataOutcome out = RunBody("data i type i.\nperform c_len using i.\n", forms);
  EXPECT_EQ(out.status, Status::RuntimeError);
  EXPECT_NE(out.message.find("PERFORM_PARAMETER_TYPE_CONFLICT"), std::string::npos) << out.message;
}

TEST(LanguageRules, StructureLengthCountsAlignmentGaps) {
  ExpectOutputs({
      {"c then i", "data: begin of s, c(1), i type i, end of s, l type i.\ndescribe field s length l.\n"
                   "perform out using l.\n", "", "8;"},
      {"c then f, rounded up",
       "data: begin of s, c(3), f type f, c2(1), end of s, l type i.\ndescribe field s length l.\n"
       "perform out using l.\n", "", "24;"},
      {"nested structure aligned as its strictest component",
       "data: begin of s, c(1), begin of in, i type i, c(1), end of in,\n"
       "  end of s, l type i.\n"
       "describe field s length l.\nperform out using l.\n", "", "12;"},
      {"characters only: no gaps", "data: begin of s, a(3), n(2) type n, d type d, end of s, l type i.\n"
                                   "describe field s length l.\nperform out using l.\n", "", "13;"},
  });
}

// Texts are Latin-1: case rules know its accented letters.
TEST(LanguageRules, CaseOfLatin1Letters) {
  ExpectOutputs({
      {"TRANSLATE",
       "data: u(12) value 'Gr\xFC\xDF" "e \xE4\xF6', l(12) value 'MA\xDF \xC4\xD6\xDC'.\n"
       "translate u to upper case. translate l to lower case.\n"
       "perform out using u. perform out using l.\n",
       "", "GR\xDC\xDF" "E \xC4\xD6;ma\xDF \xE4\xF6\xFC;"},
      {"CP and CS ignore case",
       "data t(20) value 'Schmier\xF6l'.\n"
       "if t cp '*\xD6L'. perform out using 'cp'. endif.\n"
       "if t cs 'ER\xD6'. perform out using 'cs'. endif.\n",
       "", "cp;cs;"},
  });
}

// CP and NP with what a real system answers: "*" any run, "+" any one
// character, letter case ignored unless "#" stands before the character,
// which also makes "*", "+" and "#" themselves.
TEST(LanguageRules, PatternComparisonAsARealSystemAnswersIt) {
  struct Probe {
    const char* text;
    const char* pattern;
    bool covers;
  };
  const Probe probes[] = {
      {"chf", "CHF", true},       {"chf", "#C#H#F", false},  {"CHF", "#C#H#F", true},    {"ab", "#a*", true},
      {"Ab", "#a*", false},       {"\xE4", "\xC4", true},    {"\xE4", "#\xC4", false},   {"AXB", "A+B", true},
      {"AB", "A+B", false},       {"AXXB", "A+B", false},    {"AB", "A*B", true},        {"A*B", "A#*B", true},
      {"AXB", "A#*B", false},     {"A+B", "A#+B", true},     {"AXB", "A#+B", false},     {"A#B", "A##B", true},
      {"AB", "A##B", false},      {"a_b", "A_B", true},      {"AXB", "A_B", false},      {"A%B", "A%B", true},
      {"AXB", "A%B", false},      {"50", "50*", true},       {"", "*", true},            {"X", "", false},
  };
  for (const Probe& c : probes) {
    SCOPED_TRACE(std::string(c.text) + " CP " + c.pattern);
    const std::string body = std::string("data: t(10) value '") + c.text + "'.\n" +
                             "if t cp '" + c.pattern + "'. perform out using 'cp'. endif.\n" +
                             "if t np '" + c.pattern + "'. perform out using 'np'. endif.\n";
    abap::GetdataOutcome out = RunBody(body);
    ASSERT_EQ(out.status, Status::Ok) << out.message;
    EXPECT_EQ(Output(out), c.covers ? "cp;" : "np;");
  }
}

TEST(LanguageRules, PackedOverflowIsBcdOverflow) {
  struct Dump {
    const char* body;
    const char* code;
  } cases[] = {
      {"data p(2) type p.\np = 999 + 1.\n", "BCD_OVERFLOW"},
      {"data: p(2) type p, q(8) type p value 600.\np = q * 2.\n", "BCD_OVERFLOW"},
      {"data: p(2) type p, c(4) value '1000'.\np = c.\n", "CONVT_OVERFLOW"},
  };
  for (const Dump& c : cases) {
    SCOPED_TRACE(c.body);
    abap::GetdataOutcome out = RunBody(c.body);
    EXPECT_EQ(out.status, Status::RuntimeError);
    EXPECT_EQ(out.message.rfind(std::string("line 5: ") + c.code + ":", 0), 0u) << out.message;
  }
}

}  // namespace
}  // namespace r3test
