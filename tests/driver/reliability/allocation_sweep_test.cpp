// Every allocation of every scenario fails in turn: the driver heap refuses
// allocation 1, 2, 3 and so on of the scenario until a run no longer
// reaches the failing one. Each run must end with "out of memory" (2) or
// with a success that delivered exactly what a run without the fault did,
// and leave nothing behind.
#include <cstdio>

#include "reliability_fixture.h"
#include "scenarios.h"

namespace r3test {
namespace {

class AllocationSweep : public ReliabilityTest, public ::testing::WithParamInterface<Scenario> {};

TEST_P(AllocationSweep, EveryFailingAllocationEndsInOutOfMemoryOrTheSameData) {
  const Scenario& scenario = GetParam();
  const auto nothing = [] {};
  const Outcome clean = RunScenario(scenario, nothing, nothing);
  ASSERT_EQ(clean.result, 0) << clean.errorText;
  ASSERT_FALSE(clean.data.empty());
  ASSERT_TRUE(NothingLeft());
  long points = 0;
  for (long n = 1; n < 100000; ++n) {
    SCOPED_TRACE("allocation " + std::to_string(n));
    bool fired = false;
    const Outcome run = RunScenario(
        scenario, [n] { r3::heap_testing::FailAllocation(n); },
        [&fired] {
          fired = r3::heap_testing::FaultFired();
          r3::heap_testing::FailAllocation(0);
        });
    ASSERT_TRUE(NothingLeft());
    if (!fired) {
      EXPECT_EQ(run.result, 0) << run.errorText;
      EXPECT_EQ(FirstDifference(clean.data, run.data), "");
      break;
    }
    ++points;
    if (run.result == 0) {
      ASSERT_EQ(FirstDifference(clean.data, run.data), "") << "a success under a failed allocation";
    } else {
      ASSERT_EQ(run.result, 2) << run.errorText;
    }
  }
  std::printf("%s: %ld allocation failure points tried\n", scenario.name, points);
  RecordProperty("fault_points", static_cast<int>(points));
}

INSTANTIATE_TEST_SUITE_P(Scenarios, AllocationSweep, ::testing::ValuesIn(Scenarios()),
                         [](const ::testing::TestParamInfo<Scenario>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace r3test
