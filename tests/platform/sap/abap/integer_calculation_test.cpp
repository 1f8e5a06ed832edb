// Integers and numeric texts in calculations, comparisons and moves, and the
// text statements the item writer runs on long fields: the results the
// conversion rules give, at the edges where a short cut would go wrong.
#include <gtest/gtest.h>

#include "fake_system.h"
#include "program_fixtures.h"

namespace r3test {
namespace {

using Status = abap::GetdataOutcome::Status;

struct Case {
  const char* name;
  const char* body;
  const char* output;  // the output line, or "dump " and the runtime error's name
};

const char* const kDeclarations =
    "data: i type i, j type i, n3(3) type n, n11(11) type n, c5(5),\n"
    "      p type p decimals 2, big type i value 2147483647.\n"
    "data: buf(1024), c10(10), st type string.\n"
    "field-symbols <f>.\n";

// Runs each body in getdata; "perform out using v." adds v's text without
// its leading and trailing blanks, and ";", to the one output line.
void ExpectOutputs(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string program = std::string("program generated.\ndata outline(1024).\n") + kDeclarations +
                          "FORM getdata tables datatab structure zqdtab1024.\n" + c.body +
                          "datatab-text = outline. append datatab.\nendform.\n"
                          "form out using v.\n"
                          "  data t(1024). t = v. shift t left deleting leading space.\n"
                          "  concatenate outline t ';' into outline.\n"
                          "endform.\n";
    abap::GetdataOutcome out = abap::RunGetdata(ProgramLines(program), TestSession(), nullptr);
    std::string expected = c.output;
    if (expected.rfind("dump ", 0) == 0) {
      EXPECT_EQ(out.status, Status::RuntimeError);
      EXPECT_NE(out.message.find(": " + expected.substr(5) + ":"), std::string::npos) << out.message;
      continue;
    }
    ASSERT_EQ(out.status, Status::Ok) << out.message;
    std::string s = out.datatab.back();
    while (!s.empty() && s.back() == ' ') s.pop_back();
    EXPECT_EQ(s, expected);
  }
}

TEST(IntegerCalculation, NumericTextsAndIntegers) {
  ExpectOutputs({
      {"numeric text with its zeros shifted away",
       "n11 = 42. shift n11 left deleting leading '0'.\n"
       "i = n11 + 2 + strlen( n11 ). perform out using i.\n"
       "n11 = ' 12 '. i = n11 - 1. perform out using i.\n"
       "clear n11. i = n11 + 1. perform out using i.\n",
       "46;11;1;"},
      {"a numeric text target keeps the last digits and no sign",
       "n3 = 12345. perform out using n3.\n"
       "i = -5. n3 = i * 3. perform out using n3.\n"
       "n3 = 0 - 0. perform out using n3.\n"
       "i = 123456. n3 = i + 0. perform out using n3.\n",
       "345;015;000;456;"},
      {"a calculation in P beyond 32 bits",
       "n11 = 3000000000. p = n11 * 2. perform out using p.\n"
       "c5 = 7 * 6. perform out using c5.\n",
       "6000000000.00;42;"},
      {"an integer calculation beyond 32 bits", "i = big + 1.\n", "dump COMPUTE_INT_PLUS_OVERFLOW"},
      {"a P result too large for I", "n11 = 3000000000. i = n11 + 1.\n", "dump BCD_OVERFLOW"},
      {"a text that is no number", "c5 = '1a'. assign c5 to <f>. i = <f> + 1.\n",
       "dump CONVT_NO_NUMBER"},
  });
}

TEST(IntegerCalculation, Comparisons) {
  ExpectOutputs({
      {"numeric text against integer compares numbers",
       "n11 = 42. shift n11 left deleting leading '0'.\n"
       "if n11 > 41. perform out using 'gt'. endif.\n"
       "if n11 = 42. perform out using 'eq'. endif.\n"
       "if strlen( n11 ) = 2. perform out using 'len'. endif.\n",
       "gt;eq;len;"},
      {"two numeric texts compare as texts",
       "n3 = 5. n11 = 5. shift n11 left deleting leading '0'.\n"
       "if n3 = n11. perform out using 'eq'.\n"
       "else. perform out using 'ne'. endif.\n",
       "ne;"},
      {"texts of different lengths compare padded with blanks",
       "c10 = 'abc'. if c10 = 'abc  '. perform out using 'eq'. endif.\n"
       "if c10 < 'abd'. perform out using 'lt'. endif.\n"
       "if c10 > 'ab'. perform out using 'gt'. endif.\n"
       "c10 = 'ab'. c10+5(1) = 'x'. if c10 > 'ab'. perform out using 'x'. endif.\n",
       "eq;lt;gt;x;"},
  });
}

TEST(IntegerCalculation, TextStatementsOnLongFields) {
  ExpectOutputs({
      {"CONCATENATE into its first part",
       "buf = 'ab'. concatenate buf ':' buf into buf. perform out using buf.\n"
       "c10 = 'abc'. concatenate c10 '12345' '6789' into c10. i = sy-subrc.\n"
       "perform out using c10. perform out using i.\n"
       "c10 = 'a'. concatenate c10 c10+0(1) 'z' into c10. perform out using c10.\n"
       "c10 = 'm'. st = 'tt '. concatenate c10 st 'x' into c10.\n"
       "perform out using c10.\n"
       "c10 = 'q'. assign c10 to <f>. concatenate c10 <f> into c10.\n"
       "perform out using c10.\n",
       "ab:ab;abc1234567;4;aaz;mttx;qq;"},
      {"SHIFT LEFT DELETING LEADING",
       "buf = 12. shift buf left deleting leading space. i = strlen( buf ).\n"
       "perform out using i. perform out using buf.\n"
       "c10 = 'ab ab ab'. shift c10 left deleting leading 'ab '.\n"
       "i = strlen( c10 ). perform out using i.\n"
       "c10 = 'xxyzx'. shift c10 left deleting leading 'xy'.\n"
       "perform out using c10.\n"
       "n11 = 100. shift n11 left deleting leading '0'.\n"
       "concatenate n11 '|' into c10.\n"
       "perform out using c10.\n",
       "2;12;0;zx;100|;"},
      {"the blank tail of a long field after every kind of change",
       "buf = 'abcdefgh'. buf = 'xy'. i = strlen( buf ). perform out using i.\n"
       "buf+20(2) = 'zz'. i = strlen( buf ). perform out using i.\n"
       "concatenate buf '!' into buf. perform out using buf.\n"
       "clear buf. i = strlen( buf ). perform out using i.\n"
       "buf+1000(3) = 'end'. shift buf left deleting leading space.\n"
       "i = strlen( buf ). perform out using i.\n"
       "buf = 'abc'. shift buf right by 2 places. i = strlen( buf ).\n"
       "perform out using i.\n"
       "buf = 'a'. translate buf to upper case.\n"
       "concatenate buf 'b' into buf. perform out using buf.\n"
       "p = '-12.5'. buf = p. shift buf left deleting leading space.\n"
       "perform out using buf.\n",
       "2;22;xy                  zz!;0;3;5;Ab;12.50-;"},
      {"a long field moved to a short one and back",
       "buf = 'abcdefghijkl'. c10 = buf. buf = c10. i = strlen( buf ).\n"
       "perform out using i. perform out using buf.\n",
       "10;abcdefghij;"},
  });
}

TEST(IntegerCalculation, FormLocalsStartAnewAtEveryCall) {
  // A form's locals are made again for each call: changes of one call are
  // gone in the next, also for one that a field symbol outside still shows.
  const char* body =
      "perform count using 'a'. perform count using 'b'.\n"
      "perform count using 'c'.\n"
      "perform out using <g>.\n";
  std::string program = std::string("program generated.\ndata outline(1024).\nfield-symbols <g>.\n") +
                        "FORM getdata tables datatab structure zqdtab1024.\n" + body +
                        "datatab-text = outline. append datatab.\nendform.\n"
                        "form count using v.\n"
                        "  data: n type i value 5, t(1024), lines type i.\n"
                        "  data: tab like t occurs 0 with header line.\n"
                        "  describe table tab lines lines. n = n + lines.\n"
                        "  concatenate t v into t. tab = t. append tab.\n"
                        "  n = n + 1. perform out using n. perform out using t.\n"
                        "  if v = 'a'. assign t to <g>. endif.\n"
                        "endform.\n"
                        "form out using v.\n"
                        "  data t(1024). t = v. shift t left deleting leading space.\n"
                        "  concatenate outline t ';' into outline.\n"
                        "endform.\n";
  abap::GetdataOutcome out = abap::RunGetdata(ProgramLines(program), TestSession(), nullptr);
  ASSERT_EQ(out.status, Status::Ok) << out.message;
  std::string s = out.datatab.back();
  while (!s.empty() && s.back() == ' ') s.pop_back();
  EXPECT_EQ(s, "6;a;6;b;6;c;a;");
}

}  // namespace
}  // namespace r3test
