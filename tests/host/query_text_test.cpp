// The selection and link grammar of r3report: what each text means, and
// the texts it refuses rather than guess at.
#include "query_text.h"

#include <gtest/gtest.h>

#include <string>

#include "driver_error.h"

namespace {

// A condition as one line: the field, "in" or "not in", then each item:
// <value>, like<pattern>, or a range with its brackets.
std::string Shown(const host::ConditionText& condition) {
  std::string text = (condition.field.table.empty() ? "" : condition.field.table + ".") + condition.field.field;
  text += condition.include ? " in" : " not in";
  for (const host::RangeText& range : condition.ranges) {
    text += " ";
    if (range.pattern) {
      text += "like<" + *range.low + ">";
    } else if (range.low && range.high && *range.low == *range.high && range.lowInclusive && range.highInclusive) {
      text += "<" + *range.low + ">";
    } else {
      text += std::string(range.lowInclusive ? "[" : "(") + range.low.value_or("") + ".." + range.high.value_or("") +
              (range.highInclusive ? "]" : ")");
    }
  }
  return text;
}

std::string ShownLink(const host::LinkText& link) {
  std::string text = link.fromTable + " " + std::to_string(link.joinType) + " " + link.toTable + ":";
  for (const auto& [from, to] : link.pairs) text += " " + from + "=" + to;
  return text;
}

// What a text gives, or "refused: " and the refusal.
template <class Parse, class Show>
std::string Outcome(const std::string& text, Parse parse, Show show) {
  try {
    return show(parse(text));
  } catch (const host::UsageError& error) {
    return std::string("refused: ") + error.what();
  }
}

struct Case {
  const char* text;
  const char* expected;  // the whole line, or for a refusal "refused: " and a part of it
};

void Expect(const Case& c, const std::string& outcome) {
  const std::string expected = c.expected;
  if (expected.rfind("refused: ", 0) == 0) {
    EXPECT_EQ(outcome.rfind("refused: ", 0), 0u) << c.text << " gave " << outcome;
    EXPECT_NE(outcome.find(expected.substr(9)), std::string::npos) << c.text << " gave " << outcome;
  } else {
    EXPECT_EQ(outcome, expected) << c.text;
  }
}

TEST(SelectionGrammarTest, EachTextMeansWhatItSaysOrIsRefused) {
  const Case cases[] = {
      // Operators
      {"MTART = FERT", "MTART in <FERT>"},
      {"MTART=FERT", "MTART in <FERT>"},
      {"MTART != FERT,HALB", "MTART not in <FERT> <HALB>"},
      {"MTART <> FERT", "MTART not in <FERT>"},
      {"NETWR < 5", "NETWR in [..5)"},
      {"NETWR <= 5", "NETWR in [..5]"},
      {"NETWR > 5", "NETWR in (5..]"},
      {"NETWR >= 5", "NETWR in [5..]"},
      {"vbap.matnr = x", "VBAP.MATNR in <x>"},
      {"CL PAYROLL_RESULTS.LGART = 2000", "CL PAYROLL_RESULTS.LGART in <2000>"},
      {"MTART == FERT", "refused: \"==\" is not an operator"},
      {"MTART =< FERT", "refused: \"=<\" is not an operator"},
      {"MTART => FERT", "refused: \"=>\" is not an operator"},
      {"MTART >< FERT", "refused: \"><\" is not an operator"},
      {"MTART ! FERT", "refused: \"!\" is not an operator"},
      {"MTART *= FERT", "refused: \"*=\" is not an operator"},
      {"MTART FERT", "refused: a selection reads FIELD = VALUE"},
      {"MARA.* = FERT", "refused: a selection names one field"},
      {"MA-RA = FERT", "refused: \"MA-RA\" is not a field name"},
      // Values that begin like an operator are quoted, else refused
      {"MTART = = FERT", "refused: the value \"= FERT\" begins with \"=\""},
      {"MTART = <FERT", "refused: begins with \"<\""},
      {"MTART = '= FERT'", "MTART in <= FERT>"},
      {"MTART = \\=FERT", "MTART in <=FERT>"},
      // Quotes: the text inside them, exactly
      {"MTART = 'FERT'", "MTART in <FERT>"},
      {"MAKTX = \"Hex bolt M6\"", "MAKTX in <Hex bolt M6>"},
      {"MAKTX = ' a, b..c '", "MAKTX in < a, b..c >"},
      {"MAKTX = '*', \"?\"", "MAKTX in <*> <?>"},
      {"MAKTX = \"O'Neil\",'say \"hi\"'", "MAKTX in <O'Neil> <say \"hi\">"},
      {"MAKTX = O'Neil", "MAKTX in <O'Neil>"},
      {"MAKTX = 'a\\b'", "MAKTX in <a\\b>"},
      {"MAKTX = 'FERT", "refused: the quote ' before \"FERT\" is not closed"},
      {"MAKTX = 'a' b", "refused: \"b\" follows a value"},
      {"MAKTX = ''", "refused: an empty value"},
      // Patterns and escapes
      {"MAKTX = A*,B?", "MAKTX in like<A*> like<B?>"},
      {"MAKTX = A\\*", "MAKTX in <A*>"},
      {"MAKTX = A\\**", "MAKTX in like<A\\**>"},
      {"MAKTX = 50\\%*", "MAKTX in like<50\\%*>"},
      {"MAKTX = a\\,b", "MAKTX in <a,b>"},
      {"MAKTX = \\ ", "MAKTX in < >"},
      {"MAKTX =  a b  ", "MAKTX in <a b>"},
      {"MAKTX = x\\", "refused: a \\ at the end takes no character"},
      {"MAKTX = A,,B", "refused: an empty value"},
      {"MAKTX =", "refused: an empty value"},
      // Bounds
      {"NETWR = 1..5", "NETWR in [1..5]"},
      {"NETWR = (1..5]", "NETWR in (1..5]"},
      {"NETWR = [1..5)", "NETWR in [1..5)"},
      {"NETWR = ( 1 .. 5 )", "NETWR in (1..5)"},
      {"NETWR = 1..", "NETWR in [1..]"},
      {"NETWR = ..5", "NETWR in [..5]"},
      {"NETWR = 1..5,8", "NETWR in [1..5] <8>"},
      {"NETWR != 1..5", "NETWR not in [1..5]"},
      {"MAKTX = 'a b'..'c d')", "MAKTX in [a b..c d)"},
      {"MAKTX = A..B\\)", "MAKTX in [A..B)]"},
      {"MAKTX = (x)", "MAKTX in <(x)>"},
      {"MAKTX > a,b", "MAKTX in (a,b..]"},
      {"MAKTX > 'a b'", "MAKTX in (a b..]"},
      {"NETWR = ..", "refused: a range needs at least one bound"},
      {"NETWR = 1..5..8", "refused: \"..8\" follows a value"},
      {"NETWR = ''..5", "refused: a quoted bound is empty"},
      {"NETWR <", "refused: < needs a value"},
      {"MAKTX > 'a' b", "refused: \"b\" follows the value"},
  };
  for (const Case& c : cases) Expect(c, Outcome(c.text, host::ParseCondition, Shown));
}

TEST(SelectionGrammarTest, LinksTakeTheComparisonsTheDriverOffers) {
  const Case cases[] = {
      {"VBAP.MATNR = MARA.MATNR", "VBAP 3 MARA: MATNR=MATNR"},
      {"mara.matnr *= makt.matnr", "MARA 4 MAKT: MATNR=MATNR"},
      {"A.X > B.Y", "A 7 B: X=Y"},
      {"A.X < B.Y", "A 8 B: X=Y"},
      {"A.X >= B.Y", "A 9 B: X=Y"},
      {"A.X <= B.Y", "A 10 B: X=Y"},
      {"A.X != B.Y", "A 11 B: X=Y"},
      {"A.X <> B.Y", "A 11 B: X=Y"},
      {"VBAP.VBELN,POSNR = VBUP.VBELN,POSNR", "VBAP 3 VBUP: VBELN=VBELN POSNR=POSNR"},
      {"A.X == B.Y", "refused: \"==\" is not an operator"},
      {"A.X =* B.Y", "refused: \"=*\" is not an operator"},
      {"A.X B.Y", "refused: a link reads FROM.FIELD = TO.FIELD"},
      {"A.X = B.Y,Z", "refused: as many fields on each side"},
      {"A.X = Y", "refused: as many fields on each side"},
      {"A.X,B.Z = C.Y,C.W", "refused: a link joins two tables, field by field"},
  };
  for (const Case& c : cases) Expect(c, Outcome(c.text, host::ParseLink, ShownLink));
}

}  // namespace
