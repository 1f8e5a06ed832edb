// Texts reach the RFC partner single-byte in the logon code page (Latin-1):
// one byte a character, so that the lengths of the output items count
// characters; and a text sent back in a WHERE condition finds its row.
#include <gtest/gtest.h>

#include "demo_link.h"

namespace sim_e2e {
namespace {

SourceLines Lines(const std::vector<std::string>& text) {
  SourceLines lines;
  for (std::string line : text) {
    line.resize(kSourceLineLength, ' ');
    lines.push_back(line);
  }
  return lines;
}

TEST(CodePage, GermanTextsArriveAsLatin1Bytes) {
  SourceLines program = Lines({
      "program generated.",
      "tables makt.",
      "data: text(40), found type i.",
      "FORM getdata tables datatab structure zqdtab1024.",
      "select * from makt where spras = 'D' and matnr in",
      "  ('MAT-000002', 'MAT-000010', 'MAT-000011', 'MAT-000012')",
      "  order by primary key.",
      "  perform item tables datatab using makt-maktx.",
      "  text = makt-maktx.",
      "endselect.",
      "select count(*) from makt into found",
      "  where spras = 'D' and maktx = text.",
      "perform item tables datatab using found.",
      "perform item tables datatab using text(9).",
      "endform.",
      "form item tables dt structure zqdtab1024 using v.",
      "  data: t(1024), l(11) type n.",
      "  t = v. shift t left deleting leading space.",
      "  l = strlen( t ). shift l left deleting leading '0'.",
      "  concatenate l ':' t ':' into dt-text.",
      "  append dt.",
      "endform.",
  });
  ProgramResult result = RunProgram(kDemoGerman, program);
  ASSERT_EQ(result.rc, RFC_OK) << result.message;
  EXPECT_EQ(result.values, (std::vector<std::string>{"Ma\xDF M6", "Dichtung f\xFCr Geh\xE4use M6", "Schmier\xF6l M6",
                                                     "K\xFChlmittel M6", "1", "K\xFChlmitte"}));
}

}  // namespace
}  // namespace sim_e2e
