// The check every driver test ends with: nothing it made is left behind.
#pragma once

#include <gtest/gtest.h>

#include "rfc_testing.h"

namespace r3test {

// No RFC link open and no internal table alive. Inline, so that the suite's
// own RFC library (rfc32 or rfc32_static) answers wherever it comes on the
// link line.
inline void ExpectNoRfcLeftovers() {
  EXPECT_EQ(RfcTestOpenLinks(), 0u) << "a link was left open";
  EXPECT_EQ(RfcTestLiveTables(), 0u) << "a table was left alive";
}

// Taken when a test starts (Start, from SetUp) and compared when it ends
// (Finish, from TearDown): no armed heap fault, no driver heap block, RFC
// link, internal table, registry entry or unused scripted dialog step left.
class DriverLeakCheck {
 public:
  // Fresh Win32 stand-in records; the process's connection registry is made
  // here, before any heap fault is armed or any block is counted.
  void Start();
  void Finish();
  // The driver heap blocks that were alive at Start.
  long BlocksAtStart() const { return blocksBefore_; }

 private:
  long blocksBefore_ = 0;
};

}  // namespace r3test
