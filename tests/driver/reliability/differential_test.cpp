// Random reports on the demo system, each run through the exports and
// compared, as a multiset of rows, with the same report written as SQL on
// the system file: at once, and by lookups where the report engine can look
// the later data files up. A report the driver refuses must be one that no
// program can answer exactly, refused with a text that says so.
//
// The test runs a fixed seed and a bounded number of small reports. Long
// runs (scripts/differential.sh) set R3_DIFFERENTIAL_SEED and
// R3_DIFFERENTIAL_SECONDS (or R3_DIFFERENTIAL_QUERIES), and larger bounds
// with R3_DIFFERENTIAL_MOST_ROWS and R3_DIFFERENTIAL_MOST_LOOKUPS;
// R3_DIFFERENTIAL_ONLY runs the one report of that number, to see a failure
// again.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "differential_catalog.h"
#include "differential_exports.h"
#include "differential_generator.h"
#include "differential_oracle.h"
#include "reliability_fixture.h"

namespace r3test::differential {
namespace {

long long Setting(const char* variable, long long fallback) {
  const char* text = std::getenv(variable);
  return text != nullptr && *text != '\0' ? std::atoll(text) : fallback;
}



const char* ModeName(Mode mode) { return mode == Mode::AtOnce ? "at once" : "by lookups"; }

std::string RowsText(const Rows& rows, std::size_t from, std::size_t count) {
  std::string out;
  for (std::size_t i = from; i < rows.size() && i < from + count; ++i) out += "    " + RowText(rows[i]) + "\n";
  return out.empty() ? "    (none)\n" : out;
}

// Where two sorted row lists first part, with a few rows of each from there.
std::string FirstDifference(const Rows& expected, const Rows& got) {
  std::size_t i = 0;
  while (i < expected.size() && i < got.size() && expected[i] == got[i]) ++i;
  const std::size_t from = i > 0 ? i - 1 : 0;
  return "  " + std::to_string(expected.size()) + " rows expected, " + std::to_string(got.size()) +
         " delivered; the sorted rows part at row " + std::to_string(i + 1) + ".\n  SQL rows from there:\n" +
         RowsText(expected, from, 4) + "  delivered rows from there:\n" + RowsText(got, from, 4);
}

struct Tally {
  long reports = 0, atOnce = 0, byLookups = 0, refused = 0, tooLarge = 0, rows = 0, failures = 0;
};

class Differential : public ReliabilityTest {
 protected:
  void SetUp() override {
    ReliabilityTest::SetUp();
    connection_ = LogOnSilently();
    ASSERT_NE(connection_, nullptr);
    blocksLoggedOn_ = r3::heap_testing::LiveBlocks();
    tablesLoggedOn_ = RfcTestLiveTables();
  }
  void TearDown() override {
    SQLLogOffSQLServer(connection_, 0);
    connection_ = nullptr;
    ReliabilityTest::TearDown();
  }

  // Runs one report in one mode and compares; false when it failed.
  bool Compare(const Catalog& catalog, const Query& query, Mode mode, const std::string& name) {
    const std::vector<std::string> refusals = ExpectedRefusals(catalog, query);
    Expectation expected;
    if (refusals.empty()) {
      expected = Expect(catalog, query, mode);
      if (expected.rows.size() > static_cast<std::size_t>(mostRows_)) {
        ++tally_.tooLarge;
        return true;
      }
    }
    const Delivery got = RunThroughExports(connection_, catalog, query, mode);
    std::string failure;
    if (!refusals.empty()) {
      const bool named = std::any_of(refusals.begin(), refusals.end(), [&got](const std::string& fragment) {
        return got.errorText.find(fragment) != std::string::npos;
      });
      if (got.result != 1 || got.step != "SQLBuildAndExecSQLQueryVer20" || !named) {
        failure = "  the driver must refuse it (\"" + refusals.front() + "\"); it answered " +
                  std::to_string(got.result) + " from " + (got.step.empty() ? "no export" : got.step) + ": " +
                  got.errorText + "\n";
      } else {
        ++tally_.refused;
      }
    } else if (got.result != 0 || !got.problem.empty()) {
      failure = got.result != 0 ? "  " + got.step + " answered " + std::to_string(got.result) + ": " + got.errorText + "\n"
                                : "  " + got.problem + "\n";
    } else {
      Rows wanted = expected.rows, delivered = got.rows;
      std::sort(wanted.begin(), wanted.end());
      std::sort(delivered.begin(), delivered.end());
      if (wanted != delivered) failure = FirstDifference(wanted, delivered);
      tally_.rows += static_cast<long>(delivered.size());
    }
    ++(mode == Mode::AtOnce ? tally_.atOnce : tally_.byLookups);
    if (failure.empty()) return true;
    if (++tally_.failures <= failuresShown_) {
      ADD_FAILURE() << name << ", " << ModeName(mode) << ":\n" << Describe(query) << failure
                    << (expected.sql.empty() ? "" : "  SQL: " + expected.sql + "\n");
    }
    return false;
  }

  // True when a closed report left nothing behind on the connection: no
  // driver block, internal table or memo file.
  ::testing::AssertionResult NothingLeftOfTheReport() const {
    std::string left;
    const long blocks = r3::heap_testing::LiveBlocks() - blocksLoggedOn_;
    if (blocks != 0) left += std::to_string(blocks) + " driver blocks; ";
    if (RfcTestLiveTables() != tablesLoggedOn_) left += "internal tables; ";
    if (!tmpdir_.Files().empty()) left += "memo files; ";
    if (left.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "left behind: " << left;
  }

  r3::SapConnection* connection_ = nullptr;
  // Reports whose answer has more rows are left out: they take long to read
  // and find nothing the smaller ones do not.
  long long mostRows_ = Setting("R3_DIFFERENTIAL_MOST_ROWS", 150);
  // Reports that take more lookups are run at once only.
  long long mostLookups_ = Setting("R3_DIFFERENTIAL_MOST_LOOKUPS", 40);
  // The failures shown in full; the run stops after them.
  long long failuresShown_ = Setting("R3_DIFFERENTIAL_FAILURES_SHOWN", 3);
  long blocksLoggedOn_ = 0;
  unsigned tablesLoggedOn_ = 0;
  Tally tally_;
};

TEST_F(Differential, RandomReportsGiveTheRowsOfSql) {
  const std::uint64_t seed = static_cast<std::uint64_t>(Setting("R3_DIFFERENTIAL_SEED", 20240611));
  const long long only = Setting("R3_DIFFERENTIAL_ONLY", -1);
  const long long queries = only >= 0 ? only + 1 : Setting("R3_DIFFERENTIAL_QUERIES", 70);
  const long long seconds = only >= 0 ? 0 : Setting("R3_DIFFERENTIAL_SECONDS", 0);
  const Catalog catalog = Catalog::Load();
  Generator generator(catalog, seed);
  const auto start = std::chrono::steady_clock::now();
  auto inTime = [&]() {
    return seconds <= 0 || std::chrono::steady_clock::now() - start < std::chrono::seconds(seconds);
  };
  for (long long i = 0; (seconds > 0 || i < queries) && inTime(); ++i) {
    const Query query = generator.Next();
    if (only >= 0 && i != only) continue;
    ++tally_.reports;
    const std::string name = "report " + std::to_string(i) + " of seed " + std::to_string(seed);
    Compare(catalog, query, Mode::AtOnce, name);
    // Each record of the first data file runs one lookup program per later
    // data file.
    if (LookupsPossible(catalog, query) &&
        PrimaryRowCount(catalog, query) * static_cast<long long>(query.tables.size() - 1) <= mostLookups_) {
      Compare(catalog, query, Mode::ByLookups, name);
    }
    ASSERT_TRUE(NothingLeftOfTheReport()) << name;
    if (tally_.failures > failuresShown_ && only < 0) break;
  }
  std::printf("seed %llu: %ld reports, %ld run at once, %ld by lookups, %ld refused as they must be, %ld left out "
              "for their size, %ld rows compared, %ld failed\n",
              static_cast<unsigned long long>(seed), tally_.reports, tally_.atOnce, tally_.byLookups, tally_.refused,
              tally_.tooLarge, tally_.rows, tally_.failures);
  EXPECT_EQ(tally_.failures, 0);
}

}  // namespace
}  // namespace r3test::differential
