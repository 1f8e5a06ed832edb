// Long runs on the demo system: whole report cycles from logon to log-off,
// and many queries on one connection (across the reopen of its link every
// 35 program runs). After each cycle the driver heap holds what it held
// before, no link, table or memo file is left, and every cycle delivers the
// same records. R3_SOAK_CYCLES and R3_SOAK_QUERIES set the counts (reduced
// ones by default; scripts/soak.sh runs the full ones).
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "reliability_fixture.h"
#include "scenarios.h"

namespace r3test {
namespace {

long Count(const char* variable, long reduced) {
  const char* text = std::getenv(variable);
  return text != nullptr && std::atol(text) > 0 ? std::atol(text) : reduced;
}

// The process's resident memory in kilobytes.
long ResidentKilobytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return 0;
}

// One report: a table list, an open, a query of every type, all records.
void OneReport(ReportSession& session) {
  r3::TableListOptions options{};
  options.includeTables = 1;
  std::snprintf(options.nameFilter, sizeof options.nameFilter, "ZKVR%%");
  char* names[50] = {};
  std::uint16_t flags[50] = {};
  std::int32_t count = 0;
  char errorText[255] = "";
  if (!session.Check(SQLFetchTableNameListVer19(session.Connection(), 0, names, flags, 50, &count, &options,
                                                errorText),
                     errorText)) {
    return;
  }
  for (std::int32_t i = 0; i < count; ++i) session.Note(names[i]);
  SQLFreeTableNameList(names, count, nullptr);
  const int t = session.Open("ZKVR_TYPES");
  session.Use(t, 1, {"ID", "F_CHAR", "F_DATS", "F_DEC", "F_INT4", "F_FLTP"});
  session.Use(t, 2, {"ID", "F_CHAR"});
  session.Run();
  session.ReadAll(t);
  session.Release();
}

const Scenario kReport{"Report", false, OneReport};

class Soak : public ReliabilityTest {
 protected:
  void ExpectFlat(long cycles, long warmUpKilobytes) {
    const long now = ResidentKilobytes();
    std::printf("%ld cycles; resident memory %ld kB after the first tenth, %ld kB at the end\n", cycles,
                warmUpKilobytes, now);
#if !defined(__SANITIZE_ADDRESS__)
    EXPECT_LT(now - warmUpKilobytes, 16 * 1024) << "the process grew";
#endif
  }
};

TEST_F(Soak, WholeReportCyclesFromLogonToLogOff) {
  const long cycles = Count("R3_SOAK_CYCLES", 100);
  const auto nothing = [] {};
  const Outcome first = RunScenario(kReport, nothing, nothing);
  ASSERT_EQ(first.result, 0) << first.errorText;
  long warmUp = ResidentKilobytes();
  for (long cycle = 1; cycle < cycles; ++cycle) {
    const Outcome run = RunScenario(kReport, nothing, nothing);
    ASSERT_EQ(run.result, 0) << "cycle " << cycle << ": " << run.errorText;
    ASSERT_EQ(FirstDifference(first.data, run.data), "") << "cycle " << cycle;
    ASSERT_TRUE(NothingLeft()) << "cycle " << cycle;
    if (cycle == cycles / 10) warmUp = ResidentKilobytes();
  }
  ExpectFlat(cycles, warmUp);
}

TEST_F(Soak, ManyQueriesOnOneConnection) {
  const long queries = Count("R3_SOAK_QUERIES", 80);
  r3::SapConnection* connection = nullptr;
  std::string errorText;
  ASSERT_EQ(LogOnToDemo(&connection, &errorText), 0) << errorText;
  const long blocks = r3::heap_testing::LiveBlocks();
  const unsigned linksBefore = RfcTestLinksOpened();
  const unsigned programsBefore = RfcTestProgramsSent();
  std::string first;
  long warmUp = ResidentKilobytes();
  for (long q = 0; q < queries; ++q) {
    ReportSession session(connection);
    const int t = session.Open("VBAK");
    session.Use(t, 1, {"VBELN", "ERDAT", "NETWR"});
    TextCondition orders("VBAK", "VBELN", {{"0005000000", "0005000040"}});
    session.Run({}, {&orders.record});
    session.ReadAll(t);
    session.Release();
    ASSERT_TRUE(session.Ok()) << "query " << q << ": " << session.ErrorText();
    if (q == 0) first = session.Data();
    ASSERT_EQ(FirstDifference(first, session.Data()), "") << "query " << q;
    ASSERT_EQ(r3::heap_testing::LiveBlocks(), blocks) << "query " << q;
    ASSERT_EQ(RfcTestOpenLinks(), 1u) << "query " << q << ": one link at a time";
    ASSERT_EQ(RfcTestLiveTables(), 0u) << "query " << q;
    if (q == queries / 10) warmUp = ResidentKilobytes();
  }
  // Each query runs two programs (the open's field list and the query); the
  // link is replaced after every 35.
  const unsigned runs = RfcTestProgramsSent() - programsBefore;
  EXPECT_EQ(runs, static_cast<unsigned>(2 * queries));
  EXPECT_EQ(RfcTestLinksOpened() - linksBefore, (runs - 1) / 35);
  ExpectFlat(queries, warmUp);
  SQLLogOffSQLServer(connection, 0);
}

}  // namespace
}  // namespace r3test
