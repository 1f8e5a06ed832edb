// ABAP data clusters: write and import round trip of table, structure and
// field pieces, key matching against SRTFD, continuation lines, and damaged
// data.
#include <gtest/gtest.h>

#include "cluster_store.h"
#include "dictionary.h"
#include "field_types.h"
#include "system_admin.h"
#include "system_fixture.h"

namespace r3sim::testing {
namespace {

using abap::SqlValue;

class ClusterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = folder_.File("clusters.r3s");
    std::string error;
    ASSERT_TRUE(CreateEmptySystem(path_, error)) << error;
    Database db(path_, Database::Mode::ReadWrite);
    db.Exec("INSERT INTO SIM_CLIENTS (MANDT) VALUES ('100'), ('200')");
    TableDefinition indx;
    indx.name = "ZINDX";
    indx.fields = {KeyField("MANDT", "CLNT", 3), KeyField("RELID", "CHAR", 2), KeyField("SRTFD", "CHAR", 12),
                   KeyField("SRTF2", "INT4", 10), Field("CLUSTR", "INT2", 5), Field("CLUSTD", "LRAW", 40)};
    DefineTable(db, indx);
    dbtab_ = *ReadStructure(db, "ZINDX");
    amount_ = MakeField("AMOUNT", "CURR", 15, 2);
    text_ = MakeField("TEXT", "CHAR", 20);
    std::vector<std::vector<SqlValue>> lines;
    for (int i = 0; i < 9; ++i) {  // enough bytes for several continuation lines
      lines.push_back({SqlValue::OfDecimal(std::to_string(i) + ".25"), SqlValue::OfText("line " + std::to_string(i))});
    }
    pieces_ = {{"LINES", 'T', {{amount_, text_}, lines}},
               {"HEAD", 'S', {{text_, MakeField("COUNT", "INT4", 10)}, {{SqlValue::OfText("head"), SqlValue::OfInteger(-9)}}}},
               {"FLAG", 'B', {{MakeField("FLAG", "CHAR", 1)}, {{SqlValue::OfText("X")}}}}};
    WriteCluster(db, dbtab_, "100", "AB", "0001  07", pieces_);
    WriteCluster(db, dbtab_, "200", "AB", "0001  07", {pieces_[2]});
  }

  TempFolder folder_;
  std::string path_;
  abap::DictStructure dbtab_;
  abap::DictField amount_, text_;
  std::vector<ClusterPieceData> pieces_;
};

TEST_F(ClusterTest, ImportReadsBackEveryPieceClass) {
  std::string error;
  auto system = SapSystem::Open(path_, error);
  ASSERT_TRUE(system) << error;
  auto session = Session("100", "DEMO");
  auto lines = system->ImportPiece(session, "ZINDX", "AB", "0001  07", "LINES");
  ASSERT_TRUE(lines);
  ASSERT_EQ(lines->rows.size(), 9u);
  EXPECT_EQ(lines->fields[0].inttype, 'P');
  EXPECT_EQ(lines->rows[8][0].kind, SqlValue::Kind::Decimal);
  EXPECT_EQ(lines->rows[8][0].text, "8.25");
  EXPECT_EQ(lines->rows[8][1].text, "line 8");
  auto head = system->ImportPiece(session, "zindx", "AB", "0001  07", "head");
  ASSERT_TRUE(head);
  ASSERT_EQ(head->rows.size(), 1u);
  EXPECT_EQ(head->rows[0][1].integer, -9);
  auto flag = system->ImportPiece(session, "ZINDX", "AB", "0001  07", "FLAG");
  ASSERT_TRUE(flag);
  EXPECT_EQ(flag->rows[0][0].text, "X");
}

TEST_F(ClusterTest, KeysMatchAsAbapComparesIdWithSrtfd) {
  std::string error;
  auto system = SapSystem::Open(path_, error);
  ASSERT_TRUE(system) << error;
  auto session = Session("100", "DEMO");
  const std::vector<std::pair<std::string, bool>> keys = {
      {"0001  07", true},
      {"0001  07     ", true},           // trailing blanks of the key structure
      {"0001  07    ZZZZZZ", true},      // characters beyond SRTFD's 12 do not count
      {"000107", false},                 // the key fields' characters one after the other
      {"0001  08", false},
  };
  for (const auto& [key, found] : keys) {
    EXPECT_EQ(system->ImportPiece(session, "ZINDX", "AB", key, "FLAG").has_value(), found) << "'" << key << "'";
    EXPECT_EQ(system->ClusterExists(session, "ZINDX", "AB", key), found) << "'" << key << "'";
  }
  EXPECT_FALSE(system->ImportPiece(session, "ZINDX", "XY", "0001  07", "FLAG"));
  EXPECT_FALSE(system->ClusterExists(session, "ZINDX", "XY", "0001  07"));
  // The cluster is there without that piece.
  EXPECT_FALSE(system->ImportPiece(session, "ZINDX", "AB", "0001  07", "NOPIECE"));
  EXPECT_TRUE(system->ClusterExists(session, "ZINDX", "AB", "0001  07"));
  // Each client sees its own clusters.
  EXPECT_FALSE(system->ImportPiece(Session("200", "DEMO"), "ZINDX", "AB", "0001  07", "LINES"));
  EXPECT_TRUE(system->ImportPiece(Session("200", "DEMO"), "ZINDX", "AB", "0001  07", "FLAG"));
  EXPECT_THROW(system->ImportPiece(session, "SIM_USERS", "AB", "0001", "FLAG"), abap::SystemFailure);
}

TEST_F(ClusterTest, RewritingReplacesTheClusterAndSelectSeesItsKeys) {
  {
    Database db(path_, Database::Mode::ReadWrite);
    WriteCluster(db, dbtab_, "100", "AB", "0001  07", {pieces_[2]});
  }
  std::string error;
  auto system = SapSystem::Open(path_, error);
  auto session = Session("100", "DEMO");
  EXPECT_FALSE(system->ImportPiece(session, "ZINDX", "AB", "0001  07", "LINES"));
  abap::SelectQuery keys;
  keys.table = "ZINDX";
  keys.columns = {"SRTFD"};
  keys.distinct = true;
  keys.where = Eq("RELID", SqlValue::OfText("AB"));
  EXPECT_EQ(Rows(*system, session, keys), std::vector<std::string>{"0001  07"});
}

TEST(ClusterCodecTest, DamagedDataIsAFormatErrorNotACrash) {
  std::string bytes = EncodeCluster({{"P", 'B', {{MakeField("F", "CHAR", 3)}, {{SqlValue::OfText("abc")}}}}});
  EXPECT_EQ(DecodeCluster(bytes).at(0).piece.rows.at(0).at(0).text, "abc");
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    EXPECT_THROW(DecodeCluster(bytes.substr(0, cut)), abap::SystemFailure) << cut;
  }
  std::string huge = bytes;
  huge[8] = '\xFF';  // piece count far beyond the data
  huge[9] = '\xFF';
  EXPECT_THROW(DecodeCluster(huge), abap::SystemFailure);
}

}  // namespace
}  // namespace r3sim::testing
