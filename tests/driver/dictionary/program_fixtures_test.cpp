// The four dictionary programs the driver writes are the program fixtures
// every suite reads: the lines the system received, compared with the files.
#include <gtest/gtest.h>

#include <cstring>

#include "dictionary_system.h"
#include "program_fixtures.h"
#include "resources/resource_ids.h"

namespace r3test {
namespace {

std::vector<std::string> ReceivedLines(unsigned program) {
  std::vector<std::string> lines;
  char line[73];
  for (unsigned i = 0; RfcTestProgramLine(program, i, line) != 0; ++i) lines.emplace_back(line);
  return lines;
}

using ProgramFixturesTest = DictionaryTest;

TEST_F(ProgramFixturesTest, ListPrograms) {
  r3::SapConnection* connection = LogOn(kUser, kPassword, "E", true);
  ASSERT_NE(connection, nullptr);
  // Every box ticked gives the kinds in the order T, V, C, P.
  win32_testing::SetScript({win32_testing::ExpectDialog(IDD_TABLE_TYPES), win32_testing::Press(IDC_TYPES_VIEWS),
                            win32_testing::Press(IDC_TYPES_DATA_CLUSTERS), win32_testing::Press(IDOK)});
  r3::TableListOptions options{};
  options.includeTables = 1;
  std::strcpy(options.nameFilter, "z%");
  std::vector<char*> names(500, nullptr);
  std::vector<std::uint16_t> flags(500, 0);
  std::int32_t count = 0;
  char errorText[255] = "";
  ASSERT_EQ(SQLFetchTableNameListVer19(connection, 0, names.data(), flags.data(), 500, &count, &options, errorText), 0)
      << errorText;
  SQLFreeTableNameList(names.data(), count, nullptr);
  EXPECT_EQ(ReceivedLines(0), FixtureProgram("table_names.abap"));

  connection->silent = 1;
  std::strcpy(options.nameFilter, "PAY%");
  ASSERT_EQ(SQLFetchTableNameListVer19(connection, 0, names.data(), flags.data(), 500, &count, &options, errorText), 0)
      << errorText;
  SQLFreeTableNameList(names.data(), count, nullptr);
  EXPECT_EQ(ReceivedLines(2), FixtureProgram("cluster_names.abap"));
  LogOff(connection);
}

TEST_F(ProgramFixturesTest, FieldListPrograms) {
  r3::SapConnection* connection = LogOn(kUser, kPassword);
  ASSERT_NE(connection, nullptr);
  unsigned program = 0;
  for (const auto& [name, fixture] : {std::pair{"MARA-Material master", "table_fields.abap"},
                                      std::pair{"CL PAYROLL_RESULTS-Payroll", "cluster_fields.abap"}}) {
    SCOPED_TRACE(name);
    char buffer[80];
    std::strcpy(buffer, name);
    std::uint16_t recognised = 0;
    r3::DataFileHandle* handle = nullptr;
    char errorText[255] = "";
    ASSERT_EQ(SQLOpenDataFileIfRecognizedVer19(connection, 0, buffer, 0, 0, &recognised, &handle, errorText), 0)
        << errorText;
    SQLCloseDataFile(0, &handle, 0);
    EXPECT_EQ(ReceivedLines(program++), FixtureProgram(fixture));
  }
  LogOff(connection);
}

}  // namespace
}  // namespace r3test
