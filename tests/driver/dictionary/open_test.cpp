// Opening and closing data files on the demo system: tables of each class
// and ABAP data clusters of each piece class, the names the open refuses,
// access checks, and every allocation of an open failing in turn.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>

#include "dictionary_system.h"
#include "model/cluster_info.h"
#include "model/data_file_handle.h"
#include "model/row_set.h"
#include "system/sqlite_db.h"

namespace r3test {
namespace {

struct Opened {
  std::int32_t result = -1;
  r3::DataFileHandle* handle = nullptr;
  std::uint16_t recognised = 7;
  std::string name;  // the caller's buffer afterwards
  std::string errorText;
};

Opened Open(r3::SapConnection* connection, const std::string& name) {
  Opened opened;
  std::vector<char> buffer(name.begin(), name.end());
  buffer.push_back('\0');
  char errorText[255] = "";
  opened.result = SQLOpenDataFileIfRecognizedVer19(connection, 0, buffer.data(), 0, 0, &opened.recognised,
                                                   &opened.handle, errorText);
  opened.name = buffer.data();
  opened.errorText = errorText;
  return opened;
}

// The descriptions from position first on are the expected ones.
void ExpectFields(const r3::DataFileHandle& handle, const std::vector<ExpectedField>& expected,
                  std::size_t first = 0, bool last = true) {
  const r3::RowSet& rowSet = *handle.rowSet;
  if (last) {
    ASSERT_EQ(rowSet.DescriptionCount(), first + expected.size());
  }
  ASSERT_GE(rowSet.DescriptionCount(), first + expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const r3::FieldDescription& field = rowSet.Descriptions()[first + i];
    SCOPED_TRACE(expected[i].name);
    EXPECT_STREQ(field.name, expected[i].name.c_str());
    EXPECT_EQ(field.type, expected[i].type);
    EXPECT_EQ(field.length, expected[i].length);
    EXPECT_STREQ(field.text, expected[i].text.c_str());
  }
}

class OpenTest : public DictionaryTest {
 protected:
  void SetUp() override {
    DictionaryTest::SetUp();
    connection_ = LogOn(kDemo.user, kDemo.password);
    ASSERT_NE(connection_, nullptr);
  }
  void TearDown() override {
    LogOff(connection_);
    DictionaryTest::TearDown();
  }
  r3::SapConnection* connection_ = nullptr;
};

TEST_F(OpenTest, TablesOfEachClass) {
  struct Case {
    const char* name;
    const char* table;
    std::int32_t tableClass;
    std::int32_t hasClient;
  };
  const Case cases[] = {
      {"MARA-Material master", "MARA", r3::kTransparentTable, 1},
      {"ZKVR_MATV-Materials with descriptions", "ZKVR_MATV", r3::kView, 1},
      {"ZKVR_UNITT", "ZKVR_UNITT", r3::kPoolTable, 1},
      {"BSEG-Accounting document segment", "BSEG", r3::kClusterTable, 1},
      {"ZPAY_HEADER-Structure", "ZPAY_HEADER", r3::kTransparentTable, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RfcTestReset();
    Opened opened = Open(connection_, c.name);
    ASSERT_EQ(opened.result, 0) << opened.errorText;
    ASSERT_NE(opened.handle, nullptr);
    EXPECT_EQ(opened.recognised, 1);
    EXPECT_EQ(opened.name, c.table);
    EXPECT_STREQ(opened.handle->name, c.table);
    EXPECT_STREQ(opened.handle->rowSet->Name(), c.table);
    EXPECT_EQ(opened.handle->rowSet->opened, 1u);
    EXPECT_EQ(opened.handle->tableClass, c.tableClass);
    EXPECT_EQ(opened.handle->hasClient, c.hasClient);
    EXPECT_EQ(opened.handle->cluster, nullptr);
    EXPECT_EQ(opened.handle->linkField, -1);
    ExpectFields(*opened.handle, ExpectedFields(c.table, "E"));
    const std::vector<std::string> program = SentProgram(0);
    ASSERT_GT(program.size(), 23u);
    EXPECT_EQ(program[23], std::string("NAME = '") + c.table + "'.");
    EXPECT_EQ(SQLCloseDataFile(0, &opened.handle, 0), 0);
    EXPECT_EQ(opened.handle, nullptr);
  }
  r3::DataFileHandle* none = nullptr;
  EXPECT_EQ(SQLCloseDataFile(0, &none, 0), 0);
}

TEST_F(OpenTest, DataClustersOfEachPieceClass) {
  r3sim::Database db(DemoSystemPath(), r3sim::Database::Mode::ReadOnly);
  struct Case {
    const char* name;
    const char* opened;
    const char* pieceClass;
    std::vector<ExpectedField> data;
  };
  const std::vector<ExpectedField> header = ExpectedFields("ZPAY_HEADER", "E");
  std::vector<ExpectedField> currency;
  for (const ExpectedField& f : header) {
    if (f.name == "WAERS") currency.push_back(f);
  }
  const Case cases[] = {
      {"CL PAYROLL_RESULTS-Payroll result line", "CL PAYROLL_RESULTS", "T", ExpectedFields("ZPAY_RESULT", "E")},
      {"CL PAYROLL_HEADER-Payroll result header", "CL PAYROLL_HEADER", "S", header},
      {"CL PAYROLL_CURRENCY-", "CL PAYROLL_CURRENCY", "B", currency},
      {"CL PAYROLL_NOTE", "CL PAYROLL_NOTE", "B", {{"PAYROLL_NOTE", 'C', 30, "PAYROLL_NOTE"}}},
  };
  r3sim::Statement keys = db.Prepare(
      "SELECT KEYNAME, REFTABNAME, FIELDNAME, INTTYPE, INTLEN FROM ZCLUSTKEY "
      "WHERE DBNAME = 'ZKVRINDX' AND RELID = 'PY' ORDER BY KEYNUM");
  std::vector<ExpectedField> keyFields;
  while (keys.Step()) {
    ExpectedField key{keys.Text(0), keys.Text(3).empty() ? ' ' : keys.Text(3)[0], std::stoi(keys.Text(4)), ""};
    if (!keys.Text(1).empty()) {
      for (const ExpectedField& f : ExpectedFields(keys.Text(1), "E")) {
        if (f.name == keys.Text(2)) key = {keys.Text(0), f.type == '$' ? 'P' : f.type, f.length, f.text};
      }
    }
    keyFields.push_back(key);
  }
  ASSERT_EQ(keyFields.size(), 2u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RfcTestReset();
    Opened opened = Open(connection_, c.name);
    ASSERT_EQ(opened.result, 0) << opened.errorText;
    EXPECT_EQ(opened.recognised, 1);
    EXPECT_EQ(opened.name, c.opened);
    EXPECT_STREQ(opened.handle->name, c.opened);
    EXPECT_EQ(opened.handle->tableClass, r3::kDataCluster);
    ASSERT_NE(opened.handle->cluster, nullptr);
    const r3::ClusterInfo& cluster = *opened.handle->cluster;
    EXPECT_STREQ(cluster.dbName, "ZKVRINDX");
    EXPECT_STREQ(cluster.areaId, "PY");
    EXPECT_STREQ(cluster.pieceClass, c.pieceClass);
    EXPECT_EQ(cluster.keyCount, 2);
    ExpectFields(*opened.handle, keyFields, 0, false);
    ExpectFields(*opened.handle, c.data, 2);
    for (std::uint32_t i = 0; i < opened.handle->rowSet->DescriptionCount(); ++i) {
      EXPECT_EQ(opened.handle->rowSet->Descriptions()[i].offset, 0);
    }
    const std::vector<std::string> program = SentProgram(0);
    ASSERT_GT(program.size(), 35u);
    EXPECT_EQ(program[35], std::string("CLUSTNAME = '") + (c.opened + 3) + "'.");
    SQLCloseDataFile(0, &opened.handle, 0);
  }
}

TEST_F(OpenTest, FailuresReleaseTheHandle) {
  struct Case {
    const char* name;
    std::int32_t result;
    const char* textStart;
    unsigned programs;
  };
  const std::string thirtyOne(31, 'Z');
  const std::string thirty(30, 'Z');
  const std::string longCluster = "CL " + std::string(58, 'P');
  const Case cases[] = {
      {"ZKVR_NONE-Not there", 1, "R/3 error:\n", 1},
      {"ZKVR_DRAFT-Not active", 1, "R/3 error:\n", 1},
      {thirty.c_str(), 1, "R/3 error:\n", 1},
      {"CL NO_SUCH_CLUSTER", 1, "R/3 error:\n", 1},
      {"cl PAYROLL_NOTE", 1, "Invalid table name\n", 0},
      {thirtyOne.c_str(), 1, "Invalid table name\n", 0},
      {"MARA'.-Quote", 1, "Invalid table name\n", 0},
      {"MA RA", 1, "Invalid table name\n", 0},
      {"M\xC4RA", 1, "Invalid table name\n", 0},
      {"-Nothing before the dash", 1, "Invalid table name\n", 0},
      {longCluster.c_str(), 1, "Invalid cluster name\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RfcTestReset();
    Opened opened = Open(connection_, c.name);
    EXPECT_EQ(opened.result, c.result);
    EXPECT_EQ(opened.handle, nullptr);
    EXPECT_EQ(opened.recognised, 0);
    EXPECT_EQ(opened.name, c.name) << "the caller's name stays";
    EXPECT_EQ(opened.errorText.rfind(c.textStart, 0), 0u) << opened.errorText;
    EXPECT_EQ(ProgramsSent(), c.programs);
  }
}

// Output items "<length>:<value>:" of values, on one line.
std::string Items(std::initializer_list<std::string> values) {
  std::string line;
  for (const std::string& value : values) {
    line += (value.empty() ? "" : std::to_string(value.size())) + ":" + value + ":";
  }
  return line;
}

TEST_F(OpenTest, FieldListsThatCannotBeTrueAreRefused) {
  const std::string header = Items({"TRANSP", "X"});
  const std::string client = Items({"MANDT", "Client", "C", "3", "0"});
  struct Case {
    const char* name;
    const char* open;
    std::string answer;
    std::int32_t result;
    const char* says;  // in the error text's second line
  };
  const Case cases[] = {
      {"a true answer", "MARA", header + client + Items({"MATNR", "Material", "C", "18", "3"}), 0, ""},
      {"negative length", "MARA", header + client + Items({"MATNR", "Material", "C", "-5", "3"}), 1,
       "the field MATNR of the table MARA the length -5"},
      {"length + 1 beyond 32 bits", "MARA",
       header + client + Items({"MATNR", "Material", "C", "2147483647", "3"}), 1,
       "the field MATNR of the table MARA the length 2147483647"},
      {"length beyond 32 bits", "MARA",
       header + client + Items({"MATNR", "Material", "C", "99999999999", "3"}), 1, "the field MATNR"},
      {"no name", "MARA", header + client + Items({"", "Material", "C", "18", "3"}), 1,
       "field 2 of the table MARA no name"},
      {"last record cut short", "MARA", header + client + Items({"MATNR", "Material", "C", "18"}), 1,
       "record of the field MATNR of the table MARA is incomplete"},
      {"header cut short", "MARA", Items({"TRANSP"}), 1, "table MARA ends inside its header"},
      {"cluster key of negative length", "CL PAYROLL_NOTE",
       Items({"ZKVRINDX", "PY", "NOTE", "B", "", "", "1"}) + Items({"PERNR", "", "N", "-8", "0"}) +
           Items({"PAYROLL_NOTE", "PAYROLL_NOTE", "C", "30", "0"}),
       1, "the field PERNR of the cluster PAYROLL_NOTE the length -8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RfcTestReset();
    RfcTestReplaceOutputAtCall(1, c.answer.c_str());
    Opened opened = Open(connection_, c.open);
    EXPECT_EQ(opened.result, c.result) << opened.errorText;
    if (c.result == 0) {
      ASSERT_NE(opened.handle, nullptr);
      EXPECT_EQ(opened.handle->rowSet->DescriptionCount(), 2u);
      SQLCloseDataFile(0, &opened.handle, 0);
      continue;
    }
    EXPECT_EQ(opened.handle, nullptr);
    EXPECT_EQ(opened.recognised, 0);
    EXPECT_EQ(opened.name, c.open);
    EXPECT_EQ(opened.errorText.rfind("Invalid field list\n", 0), 0u) << opened.errorText;
    EXPECT_NE(opened.errorText.find(c.says), std::string::npos) << opened.errorText;
  }
}

TEST_F(OpenTest, WithoutItsOutputTableTheFieldListStillRuns) {
  RfcTestFailItCreate(1);
  Opened opened = Open(connection_, "MARA");
  EXPECT_EQ(opened.result, 0) << opened.errorText;
  EXPECT_EQ(opened.errorText.rfind("R/3 error:\nUnable to create table field list\n", 0), 0u) << opened.errorText;
  SQLCloseDataFile(0, &opened.handle, 0);
}

TEST_F(OpenTest, OtherOpenExports) {
  char name[] = "MARA-Material master";
  std::uint16_t index = 3;
  r3::DataFileHandle* handle = nullptr;
  char errorText[255] = "";
  ASSERT_EQ(SQLOpenDataFileAndIndexChoice(connection_, 0, name, &index, 0, &handle, errorText), 0) << errorText;
  EXPECT_STREQ(name, "MARA");
  ASSERT_NE(handle, nullptr);
  SQLCloseDataFile(0, &handle, 0);

  std::uint16_t recognised = 9;
  handle = reinterpret_cast<r3::DataFileHandle*>(0x1);
  EXPECT_EQ(SQLOpenDataAndIndexFileIfRecog(connection_, 0, name, 0, &recognised, 0, &handle, errorText), 0);
  EXPECT_EQ(recognised, 0);
  EXPECT_EQ(handle, nullptr);

  // No link: result 2, nothing allocated, the handle out untouched.
  r3::SapConnection unlinked;
  handle = reinterpret_cast<r3::DataFileHandle*>(0x1);
  recognised = 9;
  EXPECT_EQ(SQLOpenDataFileIfRecognizedVer19(&unlinked, 0, name, 0, 0, &recognised, &handle, errorText), 2);
  EXPECT_EQ(handle, reinterpret_cast<r3::DataFileHandle*>(0x1));
  EXPECT_EQ(recognised, 0);
}

TEST_F(OpenTest, FieldInformationOfTheTypesTable) {
  for (const char* language : {"E", "D"}) {
    SCOPED_TRACE(language);
    r3::SapConnection* connection = LogOn(kDemo.user, kDemo.password, language);
    Opened opened = Open(connection, "ZKVR_TYPES");
    ASSERT_EQ(opened.result, 0) << opened.errorText;
    r3::DataFileInfo* info = nullptr;
    ASSERT_EQ(SQLFetchDataFileInfo(opened.handle, 0, &info, 0), 0);
    const std::vector<ExpectedField> expected = ExpectedFields("ZKVR_TYPES", language);
    ASSERT_EQ(info->fieldCount, expected.size());
    std::uint16_t position = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
      const r3::FieldInfo& field = info->fields[i];
      SCOPED_TRACE(expected[i].name);
      const r3::SapTypeMapping mapping = r3::MapSapType(expected[i].type, expected[i].length);
      EXPECT_STREQ(field.name, expected[i].name.c_str());
      EXPECT_EQ(field.valueType, mapping.type);
      EXPECT_EQ(field.valueSize, mapping.size);
      EXPECT_EQ(field.displayOffset, position);
      EXPECT_EQ(field.displayLength, r3::DisplayLengthOf(expected[i].type, expected[i].length));
      const char* description = field.description;
      EXPECT_STREQ(description, expected[i].text.c_str());
      position = static_cast<std::uint16_t>(position + field.displayLength);
    }
    r3::IndexList* list = nullptr;
    ASSERT_EQ(SQLFetchDataFileIndexInfo(0, info, &list, 0), 0);
    EXPECT_EQ(list->count, expected.size());
    SQLFreeDataFileIndexInfo(&list, 0);
    SQLFreeDataFileInfo(&info, 0);
    SQLCloseDataFile(0, &opened.handle, 0);
    LogOff(connection);
  }
}

TEST_F(OpenTest, LongTextIsAMemoWithoutIndex) {
  Opened opened = Open(connection_, "ZKVR_LTEXT-Long texts");
  ASSERT_EQ(opened.result, 0) << opened.errorText;
  r3::DataFileInfo* info = nullptr;
  ASSERT_EQ(SQLFetchDataFileInfo(opened.handle, 0, &info, 0), 0);
  ASSERT_EQ(info->fieldCount, 4);
  EXPECT_EQ(info->fields[3].valueType, 13);
  EXPECT_EQ(info->fields[3].valueSize, 10);
  r3::IndexList* list = nullptr;
  ASSERT_EQ(SQLFetchDataFileIndexInfo(0, info, &list, 0), 0);
  EXPECT_EQ(list->count, 3);
  SQLFreeDataFileIndexInfo(&list, 0);
  SQLFreeDataFileInfo(&info, 0);
  SQLCloseDataFile(0, &opened.handle, 0);
}

TEST_F(OpenTest, EachFailedAllocationOfAnOpenGivesTwoAndLeaksNothing) {
  for (const char* name : {"MARA-Material master", "CL PAYROLL_RESULTS-Payroll"}) {
    for (long n = 1;; ++n) {
      SCOPED_TRACE(testing::Message() << name << ", allocation " << n);
      r3::DataFileHandle* sentinel = reinterpret_cast<r3::DataFileHandle*>(0x1);
      Opened opened;
      opened.handle = sentinel;
      std::vector<char> buffer(name, name + std::strlen(name) + 1);
      const long before = r3::heap_testing::LiveBlocks();
      r3::heap_testing::FailAllocation(n);
      opened.result = SQLOpenDataFileIfRecognizedVer19(connection_, 0, buffer.data(), 0, 0, &opened.recognised,
                                                       &opened.handle, nullptr);
      const bool fired = r3::heap_testing::FaultFired();
      r3::heap_testing::FailAllocation(0);
      if (!fired) {
        ASSERT_EQ(opened.result, 0);
        SQLCloseDataFile(0, &opened.handle, 0);
        break;
      }
      EXPECT_EQ(opened.result, 2);
      EXPECT_EQ(opened.recognised, 0);
      if (n == 1) EXPECT_EQ(opened.handle, sentinel) << "the row set came first";
      else EXPECT_EQ(opened.handle, nullptr);
      EXPECT_EQ(r3::heap_testing::LiveBlocks(), before);
      EXPECT_EQ(RfcTestLiveTables(), 0u);
    }
  }
}

}  // namespace
}  // namespace r3test
