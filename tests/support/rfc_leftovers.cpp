#include <gtest/gtest.h>

#include "leak_check.h"
#include "rfc_testing.h"

namespace r3test {

void ExpectNoRfcLeftovers() {
  EXPECT_EQ(RfcTestOpenLinks(), 0u) << "a link was left open";
  EXPECT_EQ(RfcTestLiveTables(), 0u) << "a table was left alive";
}

}  // namespace r3test
