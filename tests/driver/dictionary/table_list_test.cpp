// The table list on the demo system: silent listings of each kind, the
// user's groups, the cap, the programs sent, and dialogs 101 and 102.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <utility>

#include "dictionary_system.h"
#include "resources/resource_ids.h"
#include "system/sqlite_db.h"

namespace r3test {
namespace {

using win32_testing::ExpectDialog;
using win32_testing::Press;

constexpr std::int32_t kRoom = 200;

// A table list as the report engine receives it.
struct Listing {
  std::int32_t result = -1;
  std::vector<ListEntry> entries;
  r3::TableListOptions options{};
  std::string errorText;
};

Listing List(r3::SapConnection* connection, const r3::TableListOptions& options,
             std::int32_t room = kRoom) {
  Listing listing;
  listing.options = options;
  std::vector<char*> names(static_cast<std::size_t>(room) + 1, nullptr);
  std::vector<std::uint16_t> flags(static_cast<std::size_t>(room) + 1, 0);
  std::int32_t count = -5;
  char errorText[255] = "";
  listing.result = SQLFetchTableNameListVer19(connection, 0, names.data(), flags.data(), room, &count,
                                              &listing.options, errorText);
  listing.errorText = errorText;
  if (listing.result == 0) {
    listing.entries = Entries(names.data(), count);
    for (std::int32_t i = 0; i < count; ++i) EXPECT_EQ(flags[i], 1) << i;
    EXPECT_EQ(SQLFreeTableNameList(names.data(), count, nullptr), 0);
  }
  return listing;
}

Listing List(r3::SapConnection* connection, std::int16_t tables, std::int16_t views,
             const char* filter = "", std::int32_t room = kRoom) {
  r3::TableListOptions options{};
  options.includeTables = tables;
  options.includeViews = views;
  std::strcpy(options.nameFilter, filter);
  return List(connection, options, room);
}

std::vector<ListEntry> Concat(std::vector<ListEntry> a, const std::vector<ListEntry>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The clusters come in the order of the server's loop: compare them as a set.
std::vector<ListEntry> SortedTail(std::vector<ListEntry> entries, std::size_t from) {
  std::sort(entries.begin() + static_cast<std::ptrdiff_t>(std::min(from, entries.size())), entries.end(),
            [](const ListEntry& a, const ListEntry& b) { return a.name < b.name; });
  return entries;
}

// A copy of the demo system with the longest names an entry holds: a
// namespace table of 30 characters with a description of 60, and a data
// cluster whose display name has 30 characters and whose reference
// structure is that table, so that its entry carries the same description.
class LongestNamesSystem {
 public:
  static constexpr const char* kTable = "/KVR/LONGEST_NAMESPACE_TABLE_X";
  static constexpr const char* kText = "Namespace table with the longest name and the longest texts.";
  static constexpr const char* kCluster = "PAYROLL_LONGEST_DISPLAY_NAME_X";

  LongestNamesSystem() {
    char folder[] = "/tmp/r3-longest-XXXXXX";
    if (mkdtemp(folder) == nullptr) return;
    folder_ = folder;
    const std::string path = folder_ + "/system.r3s";
    std::filesystem::copy_file(DemoSystemPath(), path);
    const std::string table = kTable;
    r3sim::Database db(path, r3sim::Database::Mode::ReadWrite);
    db.Exec("CREATE TABLE \"" + table + "\" (MANDT TEXT NOT NULL, ID TEXT NOT NULL, PRIMARY KEY (MANDT, ID));"
            "INSERT INTO DD02L (TABNAME, AS4LOCAL, AS4VERS, TABCLASS) VALUES ('" + table + "', 'A', '0000', 'TRANSP');"
            "INSERT INTO DD02T (TABNAME, DDLANGUAGE, AS4LOCAL, AS4VERS, DDTEXT) "
            "  VALUES ('" + table + "', 'E', 'A', '0000', '" + kText + "');"
            "INSERT INTO DD03L (TABNAME, FIELDNAME, AS4LOCAL, AS4VERS, POSITION, KEYFLAG, ROLLNAME, DATATYPE, LENG, "
            "  DECIMALS) VALUES ('" + table + "', 'MANDT', 'A', '0000', '0001', 'X', 'MANDT', 'CLNT', '000003', '000000'),"
            "  ('" + table + "', 'ID', 'A', '0000', '0002', 'X', '', 'CHAR', '000010', '000000');"
            "INSERT INTO ZCLUSTDATA (DISPNAME, DBNAME, RELID, PIECENAME, PIECECLASS, REFTAB) "
            "  VALUES ('" + std::string(kCluster) + "', 'ZKVRINDX', 'PY', 'LONGEST', 'S', '" + table + "');");
    path_ = path;
  }
  ~LongestNamesSystem() {
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }
  LongestNamesSystem(const LongestNamesSystem&) = delete;
  LongestNamesSystem& operator=(const LongestNamesSystem&) = delete;

  const std::string& Path() const { return path_; }

 private:
  std::string folder_;
  std::string path_;
};

// The result of opening name on connection and the caller's name buffer
// afterwards; the data file is closed again.
std::pair<std::int32_t, std::string> OpenAndClose(r3::SapConnection* connection, const std::string& name) {
  char buffer[128];
  std::snprintf(buffer, sizeof buffer, "%s", name.c_str());
  std::uint16_t recognised = 0;
  r3::DataFileHandle* handle = nullptr;
  char errorText[255] = "";
  const std::int32_t result =
      SQLOpenDataFileIfRecognizedVer19(connection, 0, buffer, 0, 0, &recognised, &handle, errorText);
  SQLCloseDataFile(0, &handle, 0);
  return {result, result == 0 ? std::string(buffer) : std::string(errorText)};
}

using TableListTest = DictionaryTest;

TEST_F(TableListTest, SilentListingsFollowTheIncludeFlags) {
  const std::vector<std::string> stored = {"TRANSP", "CLUSTER", "POOL"};
  struct Case {
    const char* name;
    const char* user;
    const char* password;
    std::int16_t tables, views;
    bool clusters;
  };
  const Case cases[] = {
      {"tables and clusters", kDemo.user, kDemo.password, 1, 0, true},
      {"tables, views and clusters", kDemo.user, kDemo.password, 1, 1, true},
      {"views only", kDemo.user, kDemo.password, 0, 1, false},
      {"restricted user", kLimited.user, kLimited.password, 1, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    r3::SapConnection* connection = LogOn(c.user, c.password);
    ASSERT_NE(connection, nullptr);
    const std::vector<ListEntry> tables =
        ExpectedTables(c.user, "E", c.tables != 0 ? stored : std::vector<std::string>{}, c.views != 0);
    const std::vector<ListEntry> expected =
        c.clusters ? Concat(tables, ExpectedClusters(c.user, "E")) : tables;
    const Listing listing = List(connection, c.tables, c.views);
    ASSERT_EQ(listing.result, 0) << listing.errorText;
    EXPECT_EQ(SortedTail(listing.entries, tables.size()), expected);
    LogOff(connection);
  }
}

TEST_F(TableListTest, ProgramOfTheSelectHoldsKindsPatternAndCount) {
  r3::SapConnection* connection = LogOn(kDemo.user, kDemo.password);
  ASSERT_NE(connection, nullptr);
  // A silent listing with include-tables uses the letters TCP.
  const Listing listing = List(connection, 1, 0, "z%", 500);
  ASSERT_EQ(listing.result, 0) << listing.errorText;
  EXPECT_STREQ(listing.options.nameFilter, "Z%");
  ASSERT_EQ(ProgramsSent(), 2u);  // tables, then clusters
  const std::vector<std::string> program = SentProgram(0);
  const std::vector<std::string> select = {
      "SELECT TABNAME",
      "  FROM DD02L",
      "  INTO TABLE LISTTABS UP TO 500 ROWS",
      "  WHERE",
      "    AS4LOCAL EQ 'A'    AND TABNAME LIKE 'Z%'",
      "    AND  (  TABCLASS = 'TRANSP'",
      " OR  TABCLASS = 'CLUSTER'",
      " OR  TABCLASS = 'POOL'",
      " ) ORDER BY TABNAME.",
  };
  ASSERT_GE(program.size(), 8u + select.size());
  EXPECT_EQ(std::vector<std::string>(program.begin() + 8, program.begin() + 8 + 9), select);
  const std::vector<std::string> clusters = SentProgram(1);
  EXPECT_NE(std::find(clusters.begin(), clusters.end(), "'Z%'."), clusters.end());
  LogOff(connection);
}

// A table without a text in the logon language is listed with its text in
// another language; a table with one keeps it.
TEST_F(TableListTest, ATableWithoutATextInTheLogonLanguageIsListedWithAnother) {
  r3::SapConnection* connection = LogOn(kDemo.user, kDemo.password, "D");
  ASSERT_NE(connection, nullptr);
  struct Case {
    const char* filter;
    std::vector<ListEntry> entries;
  };
  const Case cases[] = {
      {"TCUR%", {{"TCURC", "Currency codes"}, {"TCURX", "Decimal places in currencies"}}},
      {"VBA%", {{"VBAK", "Verkaufsbeleg: Kopfdaten"}, {"VBAP", "Verkaufsbeleg: Positionsdaten"}}},
  };
  for (const Case& c : cases) {
    const Listing listing = List(connection, 1, 0, c.filter);
    ASSERT_EQ(listing.result, 0) << listing.errorText;
    EXPECT_EQ(listing.entries, c.entries) << c.filter;
  }
  const std::vector<ListEntry> tables = ExpectedTables(kDemo.user, "D", {"TRANSP", "CLUSTER", "POOL"}, true);
  EXPECT_EQ(SortedTail(List(connection, 1, 1, "").entries, tables.size()), Concat(tables, ExpectedClusters(kDemo.user, "D")));
  LogOff(connection);
}

TEST_F(TableListTest, CountCapsTheListAndTheSelect) {
  r3::SapConnection* connection = LogOn(kDemo.user, kDemo.password);
  ASSERT_NE(connection, nullptr);
  const Listing listing = List(connection, 1, 1, "", 3);
  ASSERT_EQ(listing.result, 0) << listing.errorText;
  const std::vector<ListEntry> all = ExpectedTables(kDemo.user, "E", {"TRANSP", "CLUSTER", "POOL"}, true);
  EXPECT_EQ(listing.entries, std::vector<ListEntry>(all.begin(), all.begin() + 3));
  EXPECT_EQ(SentProgram(0)[10], "  INTO TABLE LISTTABS UP TO 3 ROWS");
  LogOff(connection);
}

TEST_F(TableListTest, LongestNamesGiveWholeEntriesThatReopen) {
  const LongestNamesSystem system;
  ASSERT_FALSE(system.Path().empty());
  const std::string table = LongestNamesSystem::kTable;
  const std::string text = LongestNamesSystem::kText;
  const std::string cluster = std::string("CL ") + LongestNamesSystem::kCluster;
  ASSERT_EQ(table.size(), 30u);
  ASSERT_EQ(text.size(), 60u);
  ASSERT_EQ(cluster.size(), 33u);
  r3::ServerLogonRecord record = Record(kDemoOptions, kUser);
  std::snprintf(record.serverName, sizeof record.serverName, "%s", system.Path().c_str());
  r3::SapConnection* connection = nullptr;
  char password[32];
  std::strcpy(password, kPassword);
  ASSERT_EQ(SQLLogOnSQLServerVer16(&record, &connection, password, 1, nullptr), 0);

  const Listing listing = List(connection, 1, 0);
  ASSERT_EQ(listing.result, 0) << listing.errorText;
  // The entries split at their first "-": whole, they are 91 and 94
  // characters long.
  for (const ListEntry& entry : {ListEntry{table, text}, ListEntry{cluster, text}}) {
    SCOPED_TRACE(entry.name);
    EXPECT_NE(std::find(listing.entries.begin(), listing.entries.end(), entry), listing.entries.end());
    const auto [result, opened] = OpenAndClose(connection, entry.name + "-" + entry.description);
    EXPECT_EQ(result, 0) << opened;
    EXPECT_EQ(opened, entry.name);
  }
  // One character more than the server keeps would open the cluster the
  // first 30 name.
  RfcTestReset();
  const auto [result, errorText] = OpenAndClose(connection, cluster + "Y");
  EXPECT_EQ(result, 1);
  EXPECT_EQ(errorText.rfind("Invalid cluster name\n", 0), 0u) << errorText;
  EXPECT_EQ(ProgramsSent(), 0u);
  LogOff(connection);
}

TEST_F(TableListTest, ClustersTakeOnlyTheRoomTheTablesLeave) {
  r3::SapConnection* connection = LogOn(kDemo.user, kDemo.password);
  ASSERT_NE(connection, nullptr);
  const std::vector<ListEntry> tables = ExpectedTables(kDemo.user, "E", {"TRANSP", "CLUSTER", "POOL"}, false);
  const std::vector<ListEntry> clusters = ExpectedClusters(kDemo.user, "E");
  ASSERT_GT(clusters.size(), 2u);
  const std::int32_t room = static_cast<std::int32_t>(tables.size()) + 2;
  const Listing listing = List(connection, 1, 0, "", room);
  ASSERT_EQ(listing.result, 0) << listing.errorText;
  ASSERT_EQ(listing.entries.size(), static_cast<std::size_t>(room));
  EXPECT_EQ(std::vector<ListEntry>(listing.entries.begin(), listing.entries.end() - 2), tables);
  const ListEntry& first = listing.entries[tables.size()];
  const ListEntry& second = listing.entries[tables.size() + 1];
  EXPECT_NE(std::find(clusters.begin(), clusters.end(), first), clusters.end()) << first.name;
  EXPECT_NE(std::find(clusters.begin(), clusters.end(), second), clusters.end()) << second.name;
  EXPECT_NE(first, second);
  LogOff(connection);
}

TEST_F(TableListTest, QuotesInTheFilterStayInsideThePattern) {
  r3::SapConnection* connection = LogOn(kDemo.user, kDemo.password);
  ASSERT_NE(connection, nullptr);
  const Listing listing = List(connection, 1, 0, "Z' OR ''='");
  ASSERT_EQ(listing.result, 0) << listing.errorText;
  EXPECT_TRUE(listing.entries.empty());
  EXPECT_EQ(SentProgram(0)[12], "    AS4LOCAL EQ 'A'    AND TABNAME LIKE 'Z'' OR ''''='''");
  LogOff(connection);
}

TEST_F(TableListTest, FilterTooLongForItsLineIsRefusedBeforeSending) {
  r3::SapConnection* connection = LogOn(kDemo.user, kDemo.password);
  ASSERT_NE(connection, nullptr);
  const Listing fits = List(connection, 1, 0, "ZKVR_TYPES%%%%%%%%%%%%%%%%%%%%");  // 30 characters
  EXPECT_EQ(fits.result, 0) << fits.errorText;
  RfcTestReset();
  const Listing listing = List(connection, 1, 0, "ZKVR_TYPES%%%%%%%%%%%%%%%%%%%%%");  // 31
  EXPECT_EQ(listing.result, 1);
  EXPECT_EQ(listing.errorText.rfind("R/3 error:\nProgram line too long\n", 0), 0u)
      << listing.errorText;
  EXPECT_EQ(ProgramsSent(), 0u);
  LogOff(connection);
}

TEST_F(TableListTest, FailedClusterListHandsOutNothing) {
  r3::SapConnection* connection = LogOn(kDemo.user, kDemo.password);
  ASSERT_NE(connection, nullptr);
  RfcTestRaiseAtCall(2, "SYNTAX_ERROR");
  const Listing listing = List(connection, 1, 0);
  EXPECT_EQ(listing.result, 1);
  EXPECT_EQ(listing.errorText.rfind("R/3 error:\n", 0), 0u) << listing.errorText;
  LogOff(connection);
}

TEST_F(TableListTest, EachFailedAllocationHandsOutNothing) {
  r3::SapConnection* connection = LogOn(kDemo.user, kDemo.password);
  ASSERT_NE(connection, nullptr);
  for (long n = 1;; ++n) {
    SCOPED_TRACE(n);
    const long before = r3::heap_testing::LiveBlocks();
    r3::heap_testing::FailAllocation(n);
    const Listing listing = List(connection, 1, 1);
    const bool fired = r3::heap_testing::FaultFired();
    r3::heap_testing::FailAllocation(0);
    if (!fired) {
      EXPECT_EQ(listing.result, 0);
      break;
    }
    EXPECT_EQ(listing.result, 2);
    EXPECT_EQ(r3::heap_testing::LiveBlocks(), before);
  }
  LogOff(connection);
}

TEST_F(TableListTest, OutputTablesThatCannotBeCreated) {
  r3::SapConnection* connection = LogOn(kDemo.user, kDemo.password);
  ASSERT_NE(connection, nullptr);
  RfcTestFailItCreate(1);
  Listing listing = List(connection, 1, 0);
  EXPECT_EQ(listing.result, 1);
  EXPECT_EQ(listing.errorText.rfind("R/3 error:\nUnable to create table-name list\n", 0), 0u) << listing.errorText;
  EXPECT_EQ(ProgramsSent(), 0u);
  RfcTestReset();
  RfcTestFailItCreate(3);  // the tables' output and source, then the clusters' output
  listing = List(connection, 1, 0);
  EXPECT_EQ(listing.result, 1);
  EXPECT_EQ(listing.errorText.rfind("R/3 error:\nUnable to create cluster-key list\n", 0), 0u) << listing.errorText;
  LogOff(connection);
}

// ---- dialog 101 -----------------------------------------------------------

win32_testing::Step ExpectChecks(UINT transparent, UINT views, UINT pool, UINT cluster, UINT dataClusters,
                                 const char* filter) {
  return win32_testing::Inspect([=](HWND dialog) {
    EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_TYPES_TRANSPARENT), transparent);
    EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_TYPES_VIEWS), views);
    EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_TYPES_POOL), pool);
    EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_TYPES_CLUSTER), cluster);
    EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_TYPES_DATA_CLUSTERS), dataClusters);
    char text[128] = "";
    GetDlgItemTextA(dialog, IDC_TYPES_FILTER, text, sizeof text);
    EXPECT_STREQ(text, filter);
  });
}

TEST_F(TableListTest, TypeDialogStartsFromIncludeFlagsThenFromLastChoices) {
  r3::SapConnection* connection = LogOn(kDemo.user, kDemo.password, "E", true);
  ASSERT_NE(connection, nullptr);
  // First use: every kind but views follows include-tables.
  win32_testing::SetScript({ExpectDialog(IDD_TABLE_TYPES),
                            ExpectChecks(BST_CHECKED, BST_UNCHECKED, BST_CHECKED, BST_CHECKED, BST_CHECKED, ""),
                            Press(IDC_TYPES_VIEWS), Press(IDC_TYPES_POOL), Press(IDC_TYPES_DATA_CLUSTERS),
                            win32_testing::Type(IDC_TYPES_FILTER, "zkvr%"), Press(IDOK)});
  Listing first = List(connection, 1, 0);
  ASSERT_EQ(first.result, 0) << first.errorText;
  EXPECT_STREQ(first.options.nameFilter, "ZKVR%");
  EXPECT_EQ(first.options.includeViews, 1);
  EXPECT_EQ(ProgramsSent(), 1u) << "no cluster list without its box";
  std::vector<ListEntry> expected;
  for (const ListEntry& t : ExpectedTables(kDemo.user, "E", {"TRANSP", "CLUSTER"}, true)) {
    if (t.name.rfind("ZKVR", 0) == 0) expected.push_back(t);
  }
  EXPECT_EQ(first.entries, expected);
  const std::vector<std::string> program = SentProgram(0);
  EXPECT_EQ(program[13], "    AND  (  TABCLASS = 'TRANSP'");
  EXPECT_EQ(program[14], " OR  ( TABCLASS = 'VIEW' AND VIEWCLASS = 'D' )");
  EXPECT_EQ(program[15], " OR  TABCLASS = 'CLUSTER'");

  // The second call shows the last choices; Cancel leaves the options alone.
  win32_testing::SetScript({ExpectDialog(IDD_TABLE_TYPES),
                            ExpectChecks(BST_CHECKED, BST_CHECKED, BST_UNCHECKED, BST_CHECKED, BST_UNCHECKED, "ZKVR%"),
                            Press(IDCANCEL)});
  RfcTestReset();
  r3::TableListOptions options = first.options;
  char* names[4] = {};
  std::uint16_t flags[4] = {};
  std::int32_t count = 77;
  EXPECT_EQ(SQLFetchTableNameListVer19(connection, 0, names, flags, 4, &count, &options, nullptr), 6);
  EXPECT_EQ(count, 77);
  EXPECT_EQ(std::memcmp(&options, &first.options, sizeof options), 0);
  EXPECT_EQ(ProgramsSent(), 0u);
  LogOff(connection);
}

TEST_F(TableListTest, TypeDialogGivesThePassedOnWordsBackOnOk) {
  r3::SapConnection* connection = LogOn(kDemo.user, kDemo.password, "E", true);
  ASSERT_NE(connection, nullptr);
  win32_testing::SetScript({ExpectDialog(IDD_TABLE_TYPES), Press(IDOK)});
  r3::TableListOptions options{};
  options.includeTables = 1;
  options.word272 = 0x1234;
  options.word274 = 0xFEDC;
  const Listing listing = List(connection, options);
  ASSERT_EQ(listing.result, 0) << listing.errorText;
  EXPECT_EQ(listing.options.word272, 0x1234);
  EXPECT_EQ(listing.options.word274, 0xFEDC);
  LogOff(connection);
}

TEST_F(TableListTest, NoTableBoxListsOnlyDataClusters) {
  r3::SapConnection* connection = LogOn(kDemo.user, kDemo.password, "E", true);
  ASSERT_NE(connection, nullptr);
  win32_testing::SetScript({ExpectDialog(IDD_TABLE_TYPES), Press(IDC_TYPES_TRANSPARENT),
                            Press(IDC_TYPES_POOL), Press(IDC_TYPES_CLUSTER), Press(IDOK)});
  const Listing listing = List(connection, 1, 0);
  ASSERT_EQ(listing.result, 0) << listing.errorText;
  EXPECT_EQ(SortedTail(listing.entries, 0), ExpectedClusters(kDemo.user, "E"));
  EXPECT_EQ(ProgramsSent(), 1u);
  LogOff(connection);
}

// ---- dialog 102 -----------------------------------------------------------

TEST_F(TableListTest, SelectionHandsBackTheFirstChosenUpToTheLargestNumber) {
  r3::SapConnection* connection = LogOn(kDemo.user, kDemo.password, "E", true);
  ASSERT_NE(connection, nullptr);
  std::vector<std::string> firstFive;
  win32_testing::SetScript(
      {// Filling the source list shows dialog 101 first.
       ExpectDialog(IDD_TABLE_TYPES), Press(IDOK), ExpectDialog(IDD_TABLE_SELECTION),
       win32_testing::Inspect([&](HWND dialog) {
         EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDC_SELECT_ADD)));
         EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDC_SELECT_REMOVE)));
         for (int i = 0; i < 5; ++i) {
           char text[256] = "";
           SendDlgItemMessageA(dialog, IDC_SELECT_SOURCE, LB_GETTEXT, static_cast<WPARAM>(i),
                               reinterpret_cast<LPARAM>(text));
           firstFive.push_back(text);
         }
       }),
       win32_testing::Click(IDC_SELECT_SOURCE, 0), win32_testing::ShiftClick(IDC_SELECT_SOURCE, 4),
       Press(IDC_SELECT_ADD),
       win32_testing::Inspect([](HWND dialog) {
         EXPECT_EQ(SendDlgItemMessageA(dialog, IDC_SELECT_CHOSEN, LB_GETCOUNT, 0, 0), 5);
         EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDC_SELECT_ADD)));
       }),
       Press(IDOK)});
  char* names[3] = {};
  std::uint16_t flags[3] = {};
  std::int32_t count = 0;
  EXPECT_EQ(SQLFetchTableNameListExtPrompt(connection, 0, names, flags, 3, &count, 0, 0), 0);
  ASSERT_EQ(count, 3);
  ASSERT_EQ(firstFive.size(), 5u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(names[i], firstFive[static_cast<std::size_t>(i)]);
    EXPECT_EQ(flags[i], 1);
  }
  SQLFreeTableNameList(names, count, nullptr);
  LogOff(connection);
}

// On a silent connection no dialog 101 asks for the kinds: the first
// fill lists every kind, views included.
TEST_F(TableListTest, FirstSelectionOnASilentConnectionListsViewsToo) {
  r3::SapConnection* connection = LogOn(kDemo.user, kDemo.password);
  ASSERT_NE(connection, nullptr);
  std::vector<ListEntry> offered;
  win32_testing::SetScript(
      {ExpectDialog(IDD_TABLE_SELECTION), win32_testing::Inspect([&](HWND dialog) {
         const LRESULT items = SendDlgItemMessageA(dialog, IDC_SELECT_SOURCE, LB_GETCOUNT, 0, 0);
         std::vector<std::string> texts(static_cast<std::size_t>(items));
         std::vector<char*> pointers;
         for (LRESULT i = 0; i < items; ++i) {
           char text[256] = "";
           SendDlgItemMessageA(dialog, IDC_SELECT_SOURCE, LB_GETTEXT, static_cast<WPARAM>(i),
                               reinterpret_cast<LPARAM>(text));
           texts[static_cast<std::size_t>(i)] = text;
         }
         for (std::string& text : texts) pointers.push_back(text.data());
         offered = Entries(pointers.data(), static_cast<std::int32_t>(pointers.size()));
       }),
       win32_testing::Escape()});
  char* names[3] = {};
  std::uint16_t flags[3] = {};
  std::int32_t count = 0;
  EXPECT_EQ(SQLFetchTableNameListExtPrompt(connection, 0, names, flags, 3, &count, 0, 0), 0);
  std::vector<ListEntry> expected =
      Concat(ExpectedTables(kDemo.user, "E", {"TRANSP", "CLUSTER", "POOL"}, true), ExpectedClusters(kDemo.user, "E"));
  const auto byText = [](const ListEntry& a, const ListEntry& b) {
    return a.name + "-" + a.description < b.name + "-" + b.description;
  };
  std::sort(expected.begin(), expected.end(), byText);
  std::sort(offered.begin(), offered.end(), byText);
  EXPECT_EQ(offered, expected);
  LogOff(connection);
}

TEST_F(TableListTest, SelectionShowsListErrorsAndKeepsChosenOverNewFilter) {
  r3::SapConnection* connection = LogOn(kDemo.user, kDemo.password);  // silent: no dialog 101
  ASSERT_NE(connection, nullptr);
  win32_testing::SetScript(
      {ExpectDialog(IDD_TABLE_SELECTION), win32_testing::DoubleClick(IDC_SELECT_SOURCE, 0),
       win32_testing::Inspect([](HWND) { RfcTestRaiseAtCall(1, "SYNTAX_ERROR"); }),
       Press(IDC_SELECT_NEW_FILTER),
       win32_testing::Inspect([](HWND dialog) {
         EXPECT_EQ(SendDlgItemMessageA(dialog, IDC_SELECT_SOURCE, LB_GETCOUNT, 0, 0), 0);
         EXPECT_EQ(SendDlgItemMessageA(dialog, IDC_SELECT_CHOSEN, LB_GETCOUNT, 0, 0), 1);
       }),
       win32_testing::Escape()});
  char* names[3] = {};
  std::uint16_t flags[3] = {};
  std::int32_t count = 9;
  EXPECT_EQ(SQLFetchTableNameListExtPrompt(connection, 0, names, flags, 3, &count, 0, 0), 0);
  EXPECT_EQ(count, 9) << "Cancel keeps the count";
  EXPECT_EQ(names[0], nullptr);
  ASSERT_EQ(win32_testing::MessageBoxes().size(), 1u);
  const win32_testing::MessageBoxRecord& box = win32_testing::MessageBoxes()[0];
  EXPECT_EQ(box.caption, "Table List Error");
  EXPECT_EQ(box.owner, nullptr);
  EXPECT_EQ(box.type & MB_ICONEXCLAMATION, static_cast<UINT>(MB_ICONEXCLAMATION));
  EXPECT_EQ(box.text.rfind("R/3 error:\n", 0), 0u) << box.text;
  LogOff(connection);
}

// The stand-in measures 5 pixels a character in the dialog's font: an
// extent covers an item of n characters when it is at least 5n + 1 (the
// text is drawn a pixel in) and stays within a character beyond it.
void ExpectExtentCovers(HWND dialog, int listId, std::size_t longest, const char* when) {
  const LRESULT extent = SendDlgItemMessageA(dialog, listId, LB_GETHORIZONTALEXTENT, 0, 0);
  const auto width = static_cast<LRESULT>(5 * longest);
  if (longest == 0) {
    EXPECT_EQ(extent, 0) << when << ": list " << listId;
  } else {
    EXPECT_GE(extent, width + 1) << when << ": list " << listId << ", widest " << longest;
    EXPECT_LE(extent, width + 5) << when << ": list " << listId << ", widest " << longest;
  }
}

std::vector<std::string> ListItems(HWND dialog, int listId) {
  std::vector<std::string> items;
  const LRESULT count = SendDlgItemMessageA(dialog, listId, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    std::string text(static_cast<std::size_t>(
                         SendDlgItemMessageA(dialog, listId, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0)),
                     '\0');
    SendDlgItemMessageA(dialog, listId, LB_GETTEXT, static_cast<WPARAM>(i),
                        reinterpret_cast<LPARAM>(text.data()));
    items.push_back(text);
  }
  return items;
}

std::size_t Longest(const std::vector<std::string>& items) {
  std::size_t longest = 0;
  for (const std::string& item : items) longest = std::max(longest, item.size());
  return longest;
}

// Long descriptions must be readable: after each fill and each move, either
// list scrolls sideways as far as its widest entry reaches, measured in the
// list's font.
TEST_F(TableListTest, SelectionListsScrollAsFarAsTheirWidestEntry) {
  r3::SapConnection* connection = LogOn(kDemo.user, kDemo.password);  // silent: no dialog 101
  ASSERT_NE(connection, nullptr);
  std::string widest;
  std::size_t sourceLongestAfterMove = 0;
  win32_testing::SetScript(
      {ExpectDialog(IDD_TABLE_SELECTION), win32_testing::Inspect([&](HWND dialog) {
         const std::vector<std::string> source = ListItems(dialog, IDC_SELECT_SOURCE);
         ASSERT_FALSE(source.empty());
         ExpectExtentCovers(dialog, IDC_SELECT_SOURCE, Longest(source), "filled");
         ExpectExtentCovers(dialog, IDC_SELECT_CHOSEN, 0, "filled");
         widest = *std::max_element(source.begin(), source.end(),
                                    [](const std::string& a, const std::string& b) { return a.size() < b.size(); });
         std::vector<std::string> rest = source;
         rest.erase(std::find(rest.begin(), rest.end(), widest));
         sourceLongestAfterMove = Longest(rest);
         // The widest entry goes to the chosen list and comes back.
         win32_testing::AddSteps(
             {win32_testing::DoubleClick(IDC_SELECT_SOURCE, widest), win32_testing::Inspect([&](HWND d) {
                ExpectExtentCovers(d, IDC_SELECT_SOURCE, sourceLongestAfterMove, "widest moved away");
                ExpectExtentCovers(d, IDC_SELECT_CHOSEN, widest.size(), "widest chosen");
              }),
              win32_testing::DoubleClick(IDC_SELECT_CHOSEN, widest), win32_testing::Inspect([&](HWND d) {
                ExpectExtentCovers(d, IDC_SELECT_SOURCE, widest.size(), "widest back");
                ExpectExtentCovers(d, IDC_SELECT_CHOSEN, 0, "chosen list emptied");
              }),
              win32_testing::Escape()});
       })});
  char* names[3] = {};
  std::uint16_t flags[3] = {};
  std::int32_t count = 0;
  EXPECT_EQ(SQLFetchTableNameListExtPrompt(connection, 0, names, flags, 3, &count, 0, 0), 0);
  EXPECT_TRUE(win32_testing::ScriptErrors().empty());
  EXPECT_EQ(win32_testing::StepsLeft(), 0u);
  EXPECT_LT(sourceLongestAfterMove, widest.size()) << "the demo system has one widest entry";
  EXPECT_EQ(win32_testing::OpenDeviceContextCount(), 0);
  LogOff(connection);
}

}  // namespace
}  // namespace r3test
