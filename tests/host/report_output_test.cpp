// The CSV writer: RFC 4180 records with CR LF, quoting exactly where a
// field needs it, the delimiter, heading and null text asked for.
#include "report_output.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "driver_error.h"

namespace {

host::Cell Text(const std::string& text) {
  host::Cell cell;
  cell.null = false;
  cell.text = text;
  return cell;
}

host::Cell Null() { return host::Cell{}; }

std::string Csv(const host::OutputOptions& options, const std::vector<std::vector<host::Cell>>& rows) {
  const std::vector<host::OutputColumn> columns = {{0, 0, "MATNR", "", 11, 19}, {0, 1, "MAKT;TX", "", 11, 41}};
  std::ostringstream out;
  auto writer = host::MakeRowWriter(options, columns, out);
  for (const auto& row : rows) writer->Row(row);
  writer->Finish();
  return out.str();
}

TEST(CsvWriterTest, QuotesWhatNeedsItWithTheDelimiterAskedFor) {
  host::OutputOptions comma;
  host::OutputOptions semicolon;
  semicolon.delimiter = ';';
  host::OutputOptions bare;
  bare.header = false;
  bare.nullText = "NULL";
  const struct {
    const char* name;
    host::OutputOptions options;
    std::vector<std::vector<host::Cell>> rows;
    std::string expected;
  } cases[] = {
      {"plain", comma, {{Text("A-1"), Text("Hex bolt M6")}}, "MATNR,MAKT;TX\r\nA-1,Hex bolt M6\r\n"},
      {"no rows", comma, {}, "MATNR,MAKT;TX\r\n"},
      {"comma", comma, {{Text("a,b"), Text("")}}, "MATNR,MAKT;TX\r\n\"a,b\",\r\n"},
      {"quote", comma, {{Text("say \"hi\""), Text("'")}}, "MATNR,MAKT;TX\r\n\"say \"\"hi\"\"\",'\r\n"},
      {"line breaks", comma, {{Text("a\r\nb"), Text("c\nd")}}, "MATNR,MAKT;TX\r\n\"a\r\nb\",\"c\nd\"\r\n"},
      {"blanks kept", comma, {{Text(" a "), Text("\xC3\xBC")}}, "MATNR,MAKT;TX\r\n a ,\xC3\xBC\r\n"},
      {"null is empty", comma, {{Null(), Text("x")}}, "MATNR,MAKT;TX\r\n,x\r\n"},
      {"semicolon", semicolon, {{Text("a,b"), Text("c;d")}}, "MATNR;\"MAKT;TX\"\r\na,b;\"c;d\"\r\n"},
      {"no header, null text", bare, {{Null(), Text("NULL")}}, "NULL,NULL\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(Csv(c.options, c.rows), c.expected) << c.name;
}

TEST(CsvWriterTest, DelimiterIsOneCharacterThatCannotBreakARecord) {
  EXPECT_EQ(host::ParseDelimiter(";"), ';');
  EXPECT_EQ(host::ParseDelimiter("\\t"), '\t');
  for (const char* refused : {"", ";;", "\"", "\n", "\r", "\xC2\xA7"}) {
    EXPECT_THROW(host::ParseDelimiter(refused), host::UsageError) << refused;
  }
}

}  // namespace
