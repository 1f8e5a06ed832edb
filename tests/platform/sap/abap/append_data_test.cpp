// The item writers of the generated programs (append_data of the dictionary
// programs, processstruct/append_data of the query programs) produce the
// <length>:<value>: lines that the driver's reader expects.
#include <gtest/gtest.h>

#include "fake_system.h"
#include "output_items.h"
#include "program_fixtures.h"

namespace r3test {
namespace {

// A piece of a generated program, as kept in tests/fixtures/program_pieces/.
std::string Fixture(const std::string& name) { return r3test::FixtureText("program_pieces/" + name); }

// Trimmed lengths of the output lines.
std::vector<size_t> LineLengths(const std::vector<std::string>& datatab) {
  std::vector<size_t> out;
  for (const std::string& l : datatab) {
    size_t e = l.find_last_not_of(' ');
    out.push_back(e == std::string::npos ? 0 : e + 1);
  }
  return out;
}

struct DictionaryCase {
  const char* name;
  const char* body;  // declares ln and fills it; one or more PERFORMs
  std::vector<std::string> items;
  std::vector<size_t> lineLengths;
};

std::vector<std::string> Repeat(const std::string& s, int n) { return std::vector<std::string>(static_cast<size_t>(n), s); }

TEST(AppendDataDictionary, WritesItemsAndBreaksLines) {
  std::string x300(300, 'x'), x500(500, 'a'), x513(513, 'b'), x514(514, 'c');
  std::vector<DictionaryCase> cases = {
      {"plain values",
       "data: begin of ln, a(10), b(10), c(10), d(10), end of ln.\n"
       "ln-a = 'ABC'. ln-b = '  lead'. ln-c = 'x:y'.\n"
       "perform append_data tables datatab using ln.\n",
       {"ABC", "lead", "x:y", ""},
       {21}},
      {"numbers and dates",
       "data: begin of ln, i type i, n(5) type n, p(8) type p decimals 2,\n"
       "  d type d, t type t, m type i, end of ln.\n"
       "ln-i = 42. ln-n = 42. ln-p = '-1.5'. ln-d = '20240131'.\n"
       "ln-t = '235959'. ln-m = -7.\n"
       "perform append_data tables datatab using ln.\n",
       {"42", "00042", "1.50-", "20240131", "235959", "7-"},
       {46}},
      {"anonymous literal component",
       "data: begin of ln, name(5), '0', end of ln.\n"
       "ln-name = 'KEY'.\n"
       "perform append_data tables datatab using ln.\n",
       {"KEY", "0"},
       {10}},
      {"new line before an item reaching 1024",
       "data: begin of ln, a(300), b(300), c(300), d(300), e(300), end of ln.\n"
       "perform fill changing ln.\n"
       "perform append_data tables datatab using ln.\n",
       Repeat(x300, 5),
       {915, 610}},
      {"line of exactly 1023 stays, 1024 breaks",
       "data: begin of ln, a(500), b(513), c(500), d(514), end of ln.\n"
       "perform fill changing ln.\n"
       "perform append_data tables datatab using ln.\n",
       {x500, x513, x500, x514},
       {1023, 505, 519}},
      {"items of several records continue the line",
       "data: begin of ln, a(3), end of ln.\n"
       "ln-a = 'one'. perform append_data tables datatab using ln.\n"
       "ln-a = 'two'. perform append_data tables datatab using ln.\n",
       {"one", "two"},
       {12}},
  };
  for (const DictionaryCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string fill =
        "form fill changing ln.\n"
        "  field-symbols <f>. data: i type i, ch value 'a'.\n"
        "  do. assign component sy-index of structure ln to <f>.\n"
        "    if sy-subrc <> 0. exit. endif.\n"
        "    describe field <f> length i.\n"
        "    if i = 300. ch = 'x'. elseif i = 500. ch = 'a'.\n"
        "    elseif i = 513. ch = 'b'. else. ch = 'c'. endif.\n"
        "    do i times. i = sy-index - 1. <f>+i(1) = ch. enddo.\n"
        "  enddo.\n"
        "endform.\n";
    std::string program = "program generated.\nFORM getdata tables datatab structure zqdtab1024.\n" +
                          std::string(c.body) + "append datatab.\nendform.\n" + fill +
                          Fixture("append_data_dictionary.abap");
    abap::GetdataOutcome out = abap::RunGetdata(ProgramLines(program), TestSession(), nullptr);
    ASSERT_EQ(out.status, abap::GetdataOutcome::Status::Ok) << out.message;
    EXPECT_EQ(DecodeItems(out.datatab), c.items);
    EXPECT_EQ(LineLengths(out.datatab), c.lineLengths);
    for (const std::string& l : out.datatab) EXPECT_EQ(l.size(), 1024u);
  }
}

TEST(AppendDataDictionary, EmptyResultGivesOneBlankLine) {
  std::string program = "program generated.\nFORM getdata tables datatab structure zqdtab1024.\n"
                        "append datatab.\nendform.\n" + Fixture("append_data_dictionary.abap");
  abap::GetdataOutcome out = abap::RunGetdata(ProgramLines(program), TestSession(), nullptr);
  ASSERT_EQ(out.status, abap::GetdataOutcome::Status::Ok) << out.message;
  ASSERT_EQ(out.datatab.size(), 1u);
  EXPECT_EQ(out.datatab[0], std::string(1024, ' '));
}

// The query frame: the record count comes first, then each record's
// components; numbers lose their leading blanks and keep their sign at the
// end, one- and two-byte integers too; every item's length is the number of
// characters written, also for a blank date.
TEST(AppendDataQuery, WritesCountAndTypedComponents) {
  FakeSystem sys;
  sys.AddTable("ZTYPES", "TRANSP", {[] { DictField f; f.name = "S"; f.inttype = 's'; f.intlen = 2; f.datatype = "INT2"; return f; }(),
                                    [] { DictField f; f.name = "B"; f.inttype = 'b'; f.intlen = 1; f.datatype = "INT1"; return f; }(),
                                    Char("LTEXT", 300, "LCHR")});
  std::string program =
      "program generated.\n"
      "data: reccount(11) type n value '0'.\n"
      "TABLES: TDDAT, TFDIR.\n"
      "TABLES ZTYPES.\n"
      "data: begin of content,\n"
      "begin of 0,\n"
      "0(3) type C,\n"
      "1(5) type N,\n"
      "2 type D,\n"
      "3 type I,\n"
      "4(8) type P decimals 2,\n"
      "5 type F,\n"
      "6(2) type X,\n"
      "7 like ZTYPES-S,\n"
      "8 like ZTYPES-B,\n"
      "end of 0,\n"
      "end of content.\n"
      "FORM getdata tables datatab structure zqdtab1024.\n"
      "perform get_0 tables datatab.\n" +
      Fixture("query_frame_end.abap") +
      "form get_0 tables datatab structure zqdtab1024.\n"
      "content-0-0 = 'AB'. content-0-1 = 42. content-0-2 = '20240229'.\n"
      "content-0-3 = -12. content-0-4 = '3.5'. content-0-5 = 1.\n"
      "content-0-6 = 'AB01'. content-0-7 = -5. content-0-8 = 200.\n"
      "perform processstruct tables datatab using content.\n"
      "clear content.\n"
      "perform processstruct tables datatab using content.\n"
      "content-0-2 = space. content-0-0 = 'Z'.\n"
      "perform processstruct tables datatab using content.\n"
      "endform.\n";
  abap::GetdataOutcome out = abap::RunGetdata(ProgramLines(program), TestSession(), &sys);
  ASSERT_EQ(out.status, abap::GetdataOutcome::Status::Ok) << out.message;
  std::vector<std::string> expected = {"00000000003",
                                       "AB", "00042", "20240229", "12-", "3.50", "1.0000000000000000E+00", "AB01",
                                       "5-", "200",
                                       "", "00000", "00000000", "0", "0.00", "0.0000000000000000E+00", "0000",
                                       "0", "0",
                                       "Z", "00000", "", "0", "0.00", "0.0000000000000000E+00", "0000",
                                       "0", "0"};
  EXPECT_EQ(DecodeItems(out.datatab), expected);
}

// The length field before a long component gives its length, which counts
// every character of the value, blanks at its end too; the length field
// itself is not written.
TEST(AppendDataQuery, LongComponentTakesItsLengthFromTheFieldBefore) {
  FakeSystem sys;
  sys.AddTable("ZLONG", "TRANSP", {[] { DictField f; f.name = "LEN"; f.inttype = 's'; f.intlen = 2; f.datatype = "INT2"; return f; }(),
                                   Char("TXT", 400, "LCHR")});
  std::string program =
      "program generated.\n"
      "data: reccount(11) type n value '0'.\n"
      "TABLES ZLONG.\n"
      "data: begin of content,\n"
      "begin of 0,\n"
      "0a like ZLONG-LEN,\n"
      "0 like ZLONG-TXT,\n"
      "end of 0,\n"
      "end of content.\n"
      "FORM getdata tables datatab structure zqdtab1024.\n"
      "perform get_0 tables datatab.\n" +
      Fixture("query_frame_end.abap") +
      "form get_0 tables datatab structure zqdtab1024.\n"
      "content-0-0 = 'hello world'. content-0-0a = 12.\n"
      "perform processstruct tables datatab using content.\n"
      "content-0-0a = 11.\n"
      "perform processstruct tables datatab using content.\n"
      "content-0-0a = 0.\n"
      "perform processstruct tables datatab using content.\n"
      "endform.\n";
  abap::GetdataOutcome out = abap::RunGetdata(ProgramLines(program), TestSession(), &sys);
  ASSERT_EQ(out.status, abap::GetdataOutcome::Status::Ok) << out.message;
  EXPECT_EQ(DecodeItems(out.datatab), (std::vector<std::string>{"00000000003", "hello world ", "hello world", ""}));
}

}  // namespace
}  // namespace r3test
