// Lines of internal tables: every type keeps its value exactly through a
// table, a field symbol on a line changes the line itself (also after the
// loop), and loops go on correctly when their table changes under them.
#include <gtest/gtest.h>

#include "fake_system.h"
#include "program_fixtures.h"

namespace r3test {
namespace {

using Status = abap::GetdataOutcome::Status;

// Runs body in getdata; "perform out using v." adds v's text without its
// leading and trailing blanks, and ";", to the one output line.
std::string Output(const std::string& declarations, const std::string& body) {
  std::string program = "program generated.\ndata outline(1024).\n" + declarations +
                        "FORM getdata tables datatab structure zqdtab1024.\n" + body +
                        "datatab-text = outline. append datatab.\nendform.\n"
                        "form out using v.\n"
                        "  data t(1024). t = v. shift t left deleting leading space.\n"
                        "  concatenate outline t ';' into outline.\n"
                        "endform.\n";
  abap::GetdataOutcome out = abap::RunGetdata(ProgramLines(program), TestSession(), nullptr);
  EXPECT_EQ(out.status, Status::Ok) << out.message;
  std::string s = out.datatab.empty() ? std::string() : out.datatab.back();
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

const char* const kEveryType =
    "data: begin of wa, c(3), n(4) type n, d type d, t type t, x(2) type x,\n"
    "  i type i, p type p decimals 2, q(16) type p decimals 5, f type f,\n"
    "  end of wa.\n"
    "data itab like wa occurs 0 with header line.\n";

TEST(TableLines, KeepEveryValueExactly) {
  std::string body =
      "wa-c = 'a b'. wa-n = 42. wa-d = '20240229'. wa-t = '235959'.\n"
      "wa-x = 'FF00'. wa-i = -2147483647 - 1.\n"
      "wa-p = '-123456789012.34'.\n"
      "wa-q = '-12345678901234567890123456.78901'.\n"
      "wa-f = '-1.5E-300'.\n"
      "append wa to itab.\n"
      "clear wa. append wa to itab.\n"
      "wa-p = '0.01'. wa-q = 1. wa-f = 1. wa-i = 2147483647.\n"
      "append wa to itab.\n"
      "loop at itab.\n"
      "  perform out using itab-c. perform out using itab-n.\n"
      "  perform out using itab-d. perform out using itab-t.\n"
      "  perform out using itab-x. perform out using itab-i.\n"
      "  perform out using itab-p. perform out using itab-q.\n"
      "  perform out using itab-f.\n"
      "endloop.\n";
  EXPECT_EQ(Output(kEveryType, body),
            "a b;0042;20240229;235959;FF00;2147483648-;123456789012.34-;"
            "12345678901234567890123456.78901-;-1.5000000000000001E-300;"
            ";0000;00000000;000000;0000;0;0.00;0.00000;0.0000000000000000E+00;"
            ";0000;00000000;000000;0000;2147483647;0.01;1.00000;1.0000000000000000E+00;");
}

TEST(TableLines, AFieldSymbolChangesTheLineItself) {
  std::string declarations =
      "data: begin of wa, k(2), v type i, s type string, end of wa.\n"
      "data itab like wa occurs 0 with header line.\n"
      "data: begin of flat, k(2), v type i, end of flat.\n"
      "data ftab like flat occurs 0 with header line.\n"
      "field-symbols: <l> like wa, <m> like flat.\n";
  std::string body =
      "do 3 times. ftab-k = sy-index. ftab-v = sy-index * 10. append ftab.\n"
      "  itab-k = ftab-k. itab-v = ftab-v. itab-s = ftab-k. append itab.\n"
      "enddo.\n"
      "loop at ftab assigning <m>. <m>-v = <m>-v + 1. endloop.\n"
      "<m>-k = 'zz'.\n"
      "loop at ftab. perform out using ftab-k. perform out using ftab-v.\n"
      "endloop.\n"
      "loop at itab assigning <l>. <l>-s = 'x'. endloop.\n"
      "<l>-v = 7.\n"
      "loop at itab. perform out using itab-s. perform out using itab-v.\n"
      "endloop.\n";
  EXPECT_EQ(Output(declarations, body), "1;11;2;21;zz;31;x;10;x;20;x;7;");
}

TEST(TableLines, CopiesAreIndependent) {
  std::string declarations =
      "data: begin of wa, k(2), end of wa.\n"
      "data: itab like wa occurs 0 with header line,\n"
      "      jtab like wa occurs 0 with header line.\n"
      "field-symbols <l> like wa.\n";
  std::string body =
      "do 3 times. itab-k = sy-index. append itab. enddo.\n"
      "loop at itab assigning <l>. endloop.\n"
      "jtab[] = itab[].\n"
      "loop at jtab assigning <l>. <l>-k = 'j'. endloop.\n"
      "<l>-k = 'z'.\n"
      "loop at itab. perform out using itab-k. endloop.\n"
      "loop at jtab. perform out using jtab-k. endloop.\n"
      "if itab[] = jtab[]. perform out using 'same'. endif.\n"
      "itab[] = jtab[].\n"
      "if itab[] = jtab[]. perform out using 'same'. endif.\n";
  EXPECT_EQ(Output(declarations, body), "1;2;3;j;j;z;same;");
}

TEST(TableLines, LoopsFollowTheirChangingTable) {
  struct Case {
    const char* name;
    const char* body;
    const char* output;
  };
  const Case cases[] = {
      {"lines inserted before the current one",
       "do 3 times. itab-k = sy-index. append itab. enddo.\n"
       "loop at itab. perform out using itab-k.\n"
       "  if itab-k = '2'. itab-k = 'i'. insert itab index 1. endif.\n"
       "endloop.\n"
       "loop at itab. perform out using itab-k. endloop.\n",
       "1;2;3;i;1;2;3;"},
      {"the table emptied and filled anew",
       "do 3 times. itab-k = sy-index. append itab. enddo.\n"
       "loop at itab. perform out using itab-k.\n"
       "  if sy-tabix = 2 and done = 0. done = 1. refresh itab.\n"
       "    itab-k = 'n1'. append itab. itab-k = 'n2'. append itab.\n"
       "    itab-k = 'n3'. append itab.\n"
       "  endif.\n"
       "endloop.\n",
       "1;2;n2;n3;"},
      {"the table replaced by a copy",
       "do 2 times. itab-k = sy-index. append itab. enddo.\n"
       "loop at itab. perform out using itab-k.\n"
       "  if done = 0. done = 1. jtab[] = itab[]. itab[] = jtab[]. endif.\n"
       "endloop.\n",
       "1;1;2;"},
  };
  std::string declarations =
      "data: begin of wa, k(2), end of wa.\n"
      "data: itab like wa occurs 0 with header line,\n"
      "      jtab like wa occurs 0 with header line.\n"
      "data done type i.\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Output(declarations, c.body), c.output);
  }
}

}  // namespace
}  // namespace r3test
