// Generated query programs on the ABAP runtime, read back by the driver's
// output reader: long values up to the longest length a long character
// field allows arrive whole, byte for byte, with the values after them in
// their place; cluster keys whose cluster lacks the piece, or that have no
// cluster, never deliver another key's data.
#include <gtest/gtest.h>

#include <deque>

#include "fake_system.h"
#include "program_fixtures.h"
#include "query/program_frame.h"
#include "query/read_forms.h"
#include "query_fixture.h"
#include "remote/program_output_reader.h"

namespace query_test {
namespace {

std::string Text(std::size_t length, std::size_t seed) {
  std::string text;
  for (std::size_t i = 0; text.size() < length; ++i) {
    // Blanks fall at every place, also at the ends of output lines.
    text += (i + seed) % 7 == 0 ? ' ' : static_cast<char>('a' + (i + seed) % 26);
  }
  return text;
}

TEST(LongValues, ArriveWholeThroughWriterAndReader) {
  // The values: around one output line and up to the longest long field;
  // some end in blanks, some start with them.
  std::vector<std::string> values = {Text(256, 1), Text(1013, 2), Text(1014, 3), Text(1015, 4),
                                     Text(2040, 5) + "   ", "   " + Text(3000, 6) + "#", Text(32000, 7),
                                     std::string(700, ' '), ""};
  values[6].back() = 'Z';

  TestDataFile table("ZLONG", {{"MANDT", 'C', 3}, {"ID", 'N', 4}, {"LEN", 's', 2}, {"TXT", 'C', 32000}, {"X", 'C', 2}},
                     r3::kTransparentTable, true);
  table.Use1(1).Use1(3).Use1(4);
  TestQuery query{&table};
  AttachNewState(query);
  r3::ProgramLines mainLines, formLines;
  ASSERT_EQ(r3::BuildProgramFrame(query.View(), mainLines), 0);
  char errorText[255] = "";
  ASSERT_EQ(r3::BuildReadForms(query.View(), formLines, errorText), 0);
  std::string program;
  for (const auto* list : {&mainLines, &formLines}) {
    for (const auto& line : *list) program += std::string(line.text) + "\n";
  }
  program += ".\n";

  r3test::FakeSystem sys;
  abap::DictField len;
  len.name = "LEN";
  len.inttype = 's';
  len.intlen = 2;
  len.leng = 5;
  len.datatype = "INT2";
  sys.AddTable("ZLONG", "TRANSP", {r3test::Char("MANDT", 3, "CLNT"), r3test::Numc("ID", 4), len,
                                   r3test::Char("TXT", 32000, "LCHR"), r3test::Char("X", 2)});
  for (std::size_t i = 0; i < values.size(); ++i) {
    sys.AddRow("ZLONG", {r3test::Txt("100"), r3test::Txt(std::string(3, '0') + std::to_string(i)),
                         r3test::Int(static_cast<long long>(values[i].size())), r3test::Txt(values[i]),
                         r3test::Txt("x" + std::to_string(i % 10))});
  }
  abap::GetdataOutcome out = abap::RunGetdata(r3test::ProgramLines(program), r3test::TestSession(), &sys);
  ASSERT_EQ(out.status, abap::GetdataOutcome::Status::Ok) << out.message;

  ITAB_H table1024 = ItCreate("KVR_DATA", 1024, 0, 0);
  for (const std::string& line : out.datatab) std::memcpy(ItAppLine(table1024), line.data(), 1024);
  r3::ProgramOutputReader reader(table1024, 1);
  std::vector<char> value(r3::kLongestSpanningValue + 1);
  ASSERT_EQ(reader.ReadValue(value.data(), 15), 1);
  EXPECT_EQ(std::strtol(value.data(), nullptr, 10), static_cast<long>(values.size()));
  for (std::size_t i = 0; i < values.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(reader.ReadValue(value.data(), static_cast<int>(r3::kLongestSpanningValue)), 1);
    EXPECT_EQ(std::string(value.data()), std::string(3, '0') + std::to_string(i));
    ASSERT_EQ(reader.ReadValue(value.data(), static_cast<int>(r3::kLongestSpanningValue)), 1);
    EXPECT_EQ(std::string(value.data()), values[i]);
    ASSERT_EQ(reader.ReadValue(value.data(), static_cast<int>(r3::kLongestSpanningValue)), 1);
    EXPECT_EQ(std::string(value.data()), "x" + std::to_string(i % 10));
  }
  EXPECT_EQ(reader.ReadValue(value.data(), 10), 0);
}

// The values of a program's output, read by the driver's reader.
std::vector<std::string> OutputValues(const std::vector<std::string>& datatab) {
  ITAB_H table = ItCreate("KVR_DATA", 1024, 0, 0);
  for (const std::string& line : datatab) std::memcpy(ItAppLine(table), line.data(), 1024);
  r3::ProgramOutputReader reader(table, 1);
  std::vector<std::string> values;
  char value[1025];
  while (reader.ReadValue(value, 1024) == 1) values.emplace_back(value);
  return values;
}

TEST(ClusterKeys, WithoutThePieceOrWithoutACluster) {
  struct Case {
    char pieceClass;
    std::vector<std::string> values;  // count, then key and amount per record
  };
  // K1 has the piece, K2 a cluster without it, K3 no cluster at all.
  const Case cases[] = {
      {'S', {"00000000002", "K1", "9.00", "K2", "0.00"}},
      {'T', {"00000000002", "K1", "9.00", "K1", "7.00"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pieceClass);
    TestDataFile cluster("CL RESULTS", {{"KEY", 'C', 12}, {"AMOUNT", 'P', 3}});
    cluster.MakeCluster("DBTAB", "XY", "PIECE", c.pieceClass, "REFSTRUC", "", 1);
    cluster.Use1(0).Use1(1);
    TestQuery query{&cluster};
    AttachNewState(query);
    r3::ProgramLines mainLines, formLines;
    ASSERT_EQ(r3::BuildProgramFrame(query.View(), mainLines), 0);
    char errorText[255] = "";
    ASSERT_EQ(r3::BuildReadForms(query.View(), formLines, errorText), 0);
    std::string program;
    for (const auto* list : {&mainLines, &formLines}) {
      for (const auto& line : *list) program += std::string(line.text) + "\n";
    }
    program += ".\n";

    r3test::FakeSystem sys;
    sys.AddTable("DBTAB", "TRANSP", {r3test::Char("RELID", 2), r3test::Char("SRTFD", 12), r3test::Int4("SRTF2")});
    sys.AddTable("REFSTRUC", "INTTAB", {r3test::Dec("AMOUNT", 3, 2)});
    for (const char* key : {"K1", "K2", "K3"}) sys.AddRow("DBTAB", {r3test::Txt("XY"), r3test::Txt(key), r3test::Int(0)});
    abap::ClusterPiece k1, other;
    k1.fields = other.fields = {r3test::Dec("AMOUNT", 3, 2)};
    k1.rows = {{abap::SqlValue::OfDecimal("9.00")}};
    if (c.pieceClass == 'T') k1.rows.push_back({abap::SqlValue::OfDecimal("7.00")});
    other.rows = {{abap::SqlValue::OfDecimal("5.00")}};
    sys.clusters["DBTAB|XY|K1|PIECE"] = k1;
    sys.clusters["DBTAB|XY|K2|OTHER"] = other;
    abap::GetdataOutcome out = abap::RunGetdata(r3test::ProgramLines(program), r3test::TestSession(), &sys);
    ASSERT_EQ(out.status, abap::GetdataOutcome::Status::Ok) << out.message;
    EXPECT_EQ(OutputValues(out.datatab), c.values);
  }
}

// A dictionary name of exactly 30 characters, in a namespace.
std::string Longest(const std::string& stem) {
  std::string name = "/KVRLONGNS/" + stem;
  name.resize(30, 'X');
  return name;
}

// The longest names everywhere: a table and a table piece whose component
// positions in content reach four digits, a linked table that delivers no
// field, and a single-field piece whose reference table and field have 30
// characters each. Every line fits in a source line without a name being
// cut, and the program runs.
TEST(LongestNames, EveryLineFitsAndTheProgramRuns) {
  std::deque<std::string> names;  // the fields' names live here
  auto name = [&names](const std::string& stem) { return names.emplace_back(Longest(stem)).c_str(); };
  const std::string tableName = Longest("TABLE"), linkedName = Longest("LINKED");
  const std::string clusterTable = Longest("INDX"), refTable = Longest("REFSTRUC");
  const std::string piece = Longest("PIECE"), field1Piece = Longest("FIELD1PIECE");
  constexpr int kWide = 500;
  // A key and kWide one-character fields, each delivered in both records,
  // so that the last positions in content have four digits.
  auto wide = [&name](const char* key) {
    std::vector<Field> fields = {{name(key), 'C', 10}};
    for (int j = 1; j <= kWide; ++j) fields.push_back({name("F" + std::to_string(j) + "_"), 'C', 1});
    return fields;
  };
  auto useAll = [](TestDataFile& file, int count) {
    for (int j = 0; j < count; ++j) file.Use1(j).Use2(j);
  };
  // The table ends in a long field and its length field.
  std::vector<Field> fields = wide("KEY");
  fields.push_back({name("LEN"), 's', 2});
  fields.push_back({name("TXT"), 'C', 300});
  TestDataFile table(tableName.c_str(), fields);
  useAll(table, kWide + 1);
  table.Use1(kWide + 2).Use2(kWide + 2);
  TestDataFile linked(linkedName.c_str(), {{name("LKEY"), 'C', 10}, {name("LTEXT"), 'C', 20}});
  TestDataFile single("CL SINGLE", {{name("CKEY"), 'C', 10}, {name("AMOUNT"), 'C', 8}});
  single.MakeCluster(clusterTable.c_str(), "LN", field1Piece.c_str(), 'B', refTable.c_str(), name("F1_"), 1);
  single.Use1(1);
  TestDataFile lines("CL LINES", wide("CKEY"));
  lines.MakeCluster(clusterTable.c_str(), "LN", piece.c_str(), 'T', refTable.c_str(), "", 1);
  useAll(lines, kWide + 1);
  r3::TableLink toLinked = MakeLink(table, linked, {{0, 0}});
  r3::TableLink toSingle = MakeLink(table, single, {{0, 0}});
  r3::TableLink toLines = MakeLink(table, lines, {{0, 0}});
  TestQuery query{&table, &linked, &single, &lines};
  query.links = {&toLinked, &toSingle, &toLines};
  AttachNewState(query);
  r3::ProgramLines mainLines, formLines;
  char errorText[255] = "";
  ASSERT_EQ(r3::BuildProgramFrame(query.View(), mainLines, errorText), 0) << errorText;
  ASSERT_EQ(r3::BuildReadForms(query.View(), formLines, errorText), 0) << errorText;
  std::string program;
  for (const auto* list : {&mainLines, &formLines}) {
    for (const auto& line : *list) {
      EXPECT_LE(std::strlen(line.text), 72u) << line.text;
      program += std::string(line.text) + "\n";
    }
  }
  program += ".\n";

  // The system: one row of the table, two linked rows, and one cluster
  // with a piece of the reference structure's first component F1_ and a
  // table piece of one row of the reference structure.
  r3test::FakeSystem sys;
  std::vector<abap::DictField> columns = {r3test::Char(Longest("KEY"), 10)};
  std::vector<abap::SqlValue> row = {r3test::Txt("K1")};
  std::vector<abap::DictField> pieceFields;
  std::vector<abap::SqlValue> pieceRow;
  for (int j = 1; j <= kWide; ++j) {
    const std::string value(1, static_cast<char>('a' + j % 26));
    columns.push_back(r3test::Char(fields[j].name, 1));
    row.push_back(r3test::Txt(value));
    pieceFields.push_back(r3test::Char(fields[j].name, 1));
    pieceRow.push_back(r3test::Txt(value));
  }
  abap::DictField len;
  len.name = Longest("LEN");
  len.inttype = 's';
  len.intlen = 2;
  len.leng = 5;
  len.datatype = "INT2";
  const std::string text = std::string(299, 't') + "T";
  columns.push_back(len);
  row.push_back(r3test::Int(300));
  columns.push_back(r3test::Char(Longest("TXT"), 300, "LCHR"));
  row.push_back(r3test::Txt(text));
  sys.AddTable(tableName, "TRANSP", columns);
  sys.AddRow(tableName, row);
  sys.AddTable(linkedName, "TRANSP", {r3test::Char(Longest("LKEY"), 10), r3test::Char(Longest("LTEXT"), 20)});
  sys.AddRow(linkedName, {r3test::Txt("K1"), r3test::Txt("first")});
  sys.AddRow(linkedName, {r3test::Txt("K1"), r3test::Txt("second")});
  sys.AddRow(linkedName, {r3test::Txt("K2"), r3test::Txt("other")});
  sys.AddTable(clusterTable, "TRANSP", {r3test::Char("RELID", 2), r3test::Char("SRTFD", 10), r3test::Int4("SRTF2")});
  sys.AddTable(refTable, "INTTAB", pieceFields);
  sys.AddRow(clusterTable, {r3test::Txt("LN"), r3test::Txt("K1"), r3test::Int(0)});
  abap::ClusterPiece content;
  content.fields = pieceFields;
  content.rows = {pieceRow};
  sys.clusters[clusterTable + "|LN|K1|" + piece] = content;
  abap::ClusterPiece field1;
  field1.fields = {pieceFields[0]};
  field1.rows = {{pieceRow[0]}};
  sys.clusters[clusterTable + "|LN|K1|" + field1Piece] = field1;
  abap::GetdataOutcome out = abap::RunGetdata(r3test::ProgramLines(program), r3test::TestSession(), &sys);
  ASSERT_EQ(out.status, abap::GetdataOutcome::Status::Ok) << out.message;

  // One record per linked row: the table's values in both records, the
  // linked table's key, the single field, and the table piece's values in
  // both records.
  const std::vector<std::string> values = OutputValues(out.datatab);
  const std::size_t fromTable = 2 * (kWide + 2), fromLines = 2 * (kWide + 1);
  const std::size_t perRecord = fromTable + 2 + fromLines;
  ASSERT_EQ(values.size(), 1 + 2 * perRecord);
  EXPECT_EQ(values[0], "00000000002");
  for (std::size_t r = 0; r < 2; ++r) {
    SCOPED_TRACE(r);
    const std::size_t at = 1 + r * perRecord;
    for (std::size_t half : {at, at + fromTable / 2}) {
      EXPECT_EQ(values[half], "K1");
      EXPECT_EQ(values[half + kWide], std::string(1, static_cast<char>('a' + kWide % 26)));
      EXPECT_EQ(values[half + kWide + 1], text);
    }
    EXPECT_EQ(values[at + fromTable], "K1") << "the linked table's read-only field";
    EXPECT_EQ(values[at + fromTable + 1], "b") << "the single field";
    for (std::size_t half : {at + fromTable + 2, at + fromTable + 2 + fromLines / 2}) {
      EXPECT_EQ(values[half], "K1");
      EXPECT_EQ(values[half + kWide], std::string(1, static_cast<char>('a' + kWide % 26)));
    }
  }
}

}  // namespace
}  // namespace query_test
