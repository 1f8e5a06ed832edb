// Generated query programs on the ABAP runtime, read back by the driver's
// output reader: long values up to the longest length a long character
// field allows arrive whole, byte for byte, with the values after them in
// their place; cluster keys whose cluster lacks the piece, or that have no
// cluster, never deliver another key's data.
#include <gtest/gtest.h>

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
  ASSERT_EQ(r3::BuildProgramFrame(query.dataFiles.data(), query.infos.data(), 1, nullptr, 0, mainLines), 0);
  char errorText[255] = "";
  ASSERT_EQ(r3::BuildReadForms(query.dataFiles.data(), query.infos.data(), 1, nullptr, 0, nullptr, 0, formLines, 1,
                               errorText),
            0);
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
    ASSERT_EQ(r3::BuildProgramFrame(query.dataFiles.data(), query.infos.data(), 1, nullptr, 0, mainLines), 0);
    char errorText[255] = "";
    ASSERT_EQ(r3::BuildReadForms(query.dataFiles.data(), query.infos.data(), 1, nullptr, 0, nullptr, 0, formLines,
                                 1, errorText),
              0);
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

}  // namespace
}  // namespace query_test
