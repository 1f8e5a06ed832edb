// The table list on the demo system: silent listings of each kind, the
// user's groups, the cap, the programs sent, and dialogs 101 and 102.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "dictionary_system.h"
#include "resources/resource_ids.h"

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

Listing List(r3::SapConnection* connection, std::int16_t tables, std::int16_t views,
             const char* filter = "", std::int32_t room = kRoom) {
  Listing listing;
  listing.options.includeTables = tables;
  listing.options.includeViews = views;
  std::strcpy(listing.options.nameFilter, filter);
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
        c.clusters ? Concat(tables, ExpectedClusters("E")) : tables;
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
  EXPECT_EQ(SortedTail(List(connection, 1, 1, "").entries, tables.size()), Concat(tables, ExpectedClusters("D")));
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

TEST_F(TableListTest, NoTableBoxListsOnlyDataClusters) {
  r3::SapConnection* connection = LogOn(kDemo.user, kDemo.password, "E", true);
  ASSERT_NE(connection, nullptr);
  win32_testing::SetScript({ExpectDialog(IDD_TABLE_TYPES), Press(IDC_TYPES_TRANSPARENT),
                            Press(IDC_TYPES_POOL), Press(IDC_TYPES_CLUSTER), Press(IDOK)});
  const Listing listing = List(connection, 1, 0);
  ASSERT_EQ(listing.result, 0) << listing.errorText;
  EXPECT_EQ(SortedTail(listing.entries, 0), ExpectedClusters("E"));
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
