// The four dictionary programs for the call's parameters: the program fixture
// of tests/fixtures/programs/ with the lines that carry its parameters
// replaced, cut into 72-character source lines the way the driver's program
// runner does it.
#include "dictionary_programs.h"

#include <gtest/gtest.h>

#include "program_fixtures.h"

namespace sim_e2e {
namespace {

// A value inside an ABAP text literal: every single quote doubled.
std::string Quoted(const std::string& value) {
  std::string quoted = "'";
  for (char c : value) {
    quoted += c;
    if (c == '\'') quoted += '\'';
  }
  return quoted + "'";
}

// The fixture with its lines from the first that starts with first up to the
// next that ends with last replaced by replacement (a text of whole lines).
std::string Replaced(const std::string& fixture, const std::string& first, const std::string& last,
                     const std::string& replacement) {
  const std::string text = r3test::FixtureText("programs/" + fixture);
  const std::size_t begin = text.rfind('\n', text.find("\n" + first)) + 1;
  const std::size_t lastLine = text.find(last + "\n", begin);
  if (text.find("\n" + first) == std::string::npos || lastLine == std::string::npos) {
    ADD_FAILURE() << fixture << " has no lines from \"" << first << "\" to \"" << last << "\"";
    return text;
  }
  return text.substr(0, begin) + replacement + text.substr(lastLine + last.size() + 1);
}

// Cut at every line break, each line cut or padded to 72 characters; empty
// lines are left out.
SourceLines Lines(const std::string& text) {
  SourceLines lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) {
      std::string line = text.substr(start, std::min<std::size_t>(end - start, kSourceLineLength));
      line.resize(kSourceLineLength, ' ');
      lines.push_back(line);
    }
    start = end + 1;
  }
  return lines;
}

std::string KindCondition(char kind) {
  switch (kind) {
    case 'T': return " TABCLASS = 'TRANSP'\n";
    case 'C': return " TABCLASS = 'CLUSTER'\n";
    case 'P': return " TABCLASS = 'POOL'\n";
    case 'V': return " ( TABCLASS = 'VIEW' AND VIEWCLASS = 'D' ) \n";
    default: return "";
  }
}

}  // namespace

SourceLines TableNameListProgram(const std::string& kinds, const std::string& filter, int count) {
  std::string select = "SELECT TABNAME\n  FROM DD02L\n  INTO TABLE LISTTABS UP TO " +
                       std::to_string(count) + " ROWS\n  WHERE\n    AS4LOCAL EQ 'A'    AND TABNAME LIKE " +
                       Quoted(filter.empty() ? "%" : filter) + "\n    AND ";
  for (std::size_t i = 0; i < kinds.size(); ++i) select += (i == 0 ? " ( " : " OR ") + KindCondition(kinds[i]);
  select += " ) ORDER BY TABNAME.\n";
  return Lines(Replaced("table_names.abap", "SELECT TABNAME", " ) ORDER BY TABNAME.", select));
}

SourceLines ClusterNameListProgram(const std::string& pattern) {
  return Lines(Replaced("cluster_names.abap", "SELECT * from ZCLUSTDATA WHERE DISPNAME LIKE", "'PAY%'.",
                        "SELECT * from ZCLUSTDATA WHERE DISPNAME LIKE\n" +
                            Quoted(pattern.empty() ? "%" : pattern) + ".\n"));
}

SourceLines TableFieldListProgram(const std::string& table) {
  return Lines(Replaced("table_fields.abap", "NAME = ", "'MARA'.", "NAME = " + Quoted(table) + ".\n"));
}

SourceLines ClusterFieldListProgram(const std::string& displayName) {
  return Lines(Replaced("cluster_fields.abap", "CLUSTNAME = ", "'PAYROLL_RESULTS'.",
                        "CLUSTNAME = " + Quoted(displayName) + ".\n"));
}

}  // namespace sim_e2e
