// Every RFC call of every scenario fails in turn, in each way the stand-in
// RFC library can fail it. A run ends with a success that delivered exactly
// what a run without the fault did (the runner reopened the link and ran
// the program again), or with a result that is not 0 and an "R/3 error:"
// text; and it leaves nothing behind.
#include <cstdio>
#include <cstring>

#include "reliability_fixture.h"
#include "scenarios.h"

namespace r3test {
namespace {

struct FaultKind {
  const char* name;
  void (*arm)(unsigned n);
  // The events of the kind since the reset: the fault at n was reached
  // when there were n or more.
  unsigned (*events)();
  // Only once logged on (the refusal would hit the logon's own open).
  bool afterLogon = false;
};

const FaultKind kFaultKinds[] = {
    {"link lost", RfcTestLoseLinkAtCall, RfcTestCallsMade},
    {"exception", [](unsigned n) { RfcTestRaiseAtCall(n, "KVR_INTERNAL_ERROR"); }, RfcTestCallsMade},
    {"system failure", RfcTestSystemFailureAtCall, RfcTestCallsMade},
    {"ItCreate failing", RfcTestFailItCreate, RfcTestItCreatesMade},
    {"RfcOpen refused", RfcTestRefuseOpen, RfcTestOpensTried},
    // The link is lost and the new one the runner opens is refused.
    {"link lost, reopen refused",
     [](unsigned n) {
       RfcTestLoseLinkAtCall(n);
       RfcTestRefuseOpen(1);
     },
     RfcTestCallsMade, true},
};

class RfcFaultSweep : public ReliabilityTest, public ::testing::WithParamInterface<Scenario> {};

TEST_P(RfcFaultSweep, EveryFailingCallEndsInTheSameDataOrAnRfcError) {
  const Scenario& scenario = GetParam();
  const auto nothing = [] {};
  const Outcome clean = RunScenario(scenario, nothing, nothing);
  ASSERT_EQ(clean.result, 0) << clean.errorText;
  ASSERT_TRUE(NothingLeft());
  unsigned total = 0;
  for (const FaultKind& kind : kFaultKinds) {
    SCOPED_TRACE(kind.name);
    if (kind.afterLogon && scenario.coversLogon) continue;
    unsigned points = 0;
    for (unsigned n = 1; n < 10000; ++n) {
      SCOPED_TRACE("event " + std::to_string(n));
      bool reached = false;
      const Outcome run = RunScenario(
          scenario,
          [&] {
            RfcTestReset();
            kind.arm(n);
          },
          [&] {
            reached = kind.events() >= n;
            RfcTestReset();
          });
      ASSERT_TRUE(NothingLeft());
      if (!reached) {
        EXPECT_EQ(run.result, 0) << run.errorText;
        EXPECT_EQ(FirstDifference(clean.data, run.data), "");
        break;
      }
      ++points;
      if (run.result == 0) {
        ASSERT_EQ(FirstDifference(clean.data, run.data), "") << "a success under a failed call";
      } else {
        ASSERT_EQ(run.errorText.rfind("R/3 error:", 0), 0u) << run.result << " " << run.errorText;
      }
    }
    std::printf("%s, %s: %u fault points tried\n", scenario.name, kind.name, points);
    total += points;
  }
  std::printf("%s: %u RFC fault points tried\n", scenario.name, total);
  RecordProperty("fault_points", static_cast<int>(total));
}

// The reopen after 35 program runs, refused once and twice: the query
// that needs the new link succeeds on the runner's second attempt, or fails
// with an RFC error and leaves the connection without a link.
TEST_F(ReliabilityTest, ARefusedReopenAfterThirtyFiveRunsFailsCleanly) {
  for (unsigned refusals = 1; refusals <= 2; ++refusals) {
    SCOPED_TRACE(std::to_string(refusals) + " refusals");
    r3::SapConnection* connection = nullptr;
    std::string errorText;
    ASSERT_EQ(LogOnToDemo(&connection, &errorText), 0) << errorText;
    const auto query = [connection] {
      ReportSession session(connection);
      const int t = session.Open("ZKVR_TYPES");
      session.Use(t, 1, {"ID", "F_CHAR"});
      session.Run();
      session.ReadAll(t);
      session.Release();
      return Outcome{session.Result(), session.ErrorText(), session.Data()};
    };
    const Outcome clean = query();
    ASSERT_EQ(clean.result, 0) << clean.errorText;
    // Two runs a query: after 17 more the next run needs a new link.
    for (int q = 0; q < 16; ++q) ASSERT_EQ(query().result, 0);
    ReportSession opened(connection);
    const int t = opened.Open("ZKVR_TYPES");
    opened.Use(t, 1, {"ID", "F_CHAR"});
    ASSERT_TRUE(opened.Ok()) << opened.ErrorText();
    const unsigned opensBefore = RfcTestOpensTried();
    for (unsigned r = 1; r <= refusals; ++r) RfcTestRefuseOpen(r);
    opened.Run();
    EXPECT_GE(RfcTestOpensTried() - opensBefore, 1u) << "the run needed a new link";
    if (opened.Ok()) {
      opened.ReadAll(t);
      EXPECT_EQ(FirstDifference(clean.data, opened.Data()), "");
    } else {
      EXPECT_EQ(opened.ErrorText().rfind("R/3 error:", 0), 0u) << opened.ErrorText();
    }
    opened.Release();
    // A connection left without a link opens nothing more (2) until the
    // next logon; one with a link goes on as before.
    const Outcome after = query();
    if (opened.Ok()) {
      EXPECT_EQ(after.result, 0) << after.errorText;
      EXPECT_EQ(FirstDifference(clean.data, after.data), "");
    } else {
      EXPECT_EQ(after.result, 2) << after.errorText;
    }
    SQLLogOffSQLServer(connection, 0);
    RfcTestReset();
    ASSERT_TRUE(NothingLeft());
  }
}

INSTANTIATE_TEST_SUITE_P(Scenarios, RfcFaultSweep, ::testing::ValuesIn(Scenarios()),
                         [](const ::testing::TestParamInfo<Scenario>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace r3test
