// The fixture of the RFC library's tests: the fake system of tests/support
// (one client, 100; one user, DEVELOPER) as the only system file.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "fake_system.h"
#include "leak_check.h"
#include "native_seams.h"
#include "rfc_api.h"
#include "rfc_testing.h"
#include "test_links.h"

namespace rfctest {

inline constexpr const char* kHost = "/systems/dev.db";
inline constexpr const char* kPassword = r3test::kFakePassword;

// Installs the double as the only system (at kHost), clears the library's
// faults and counters, and checks that a test leaves no link or table behind.
class RfcTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rfcsim::testing::SetSystemOpener([](const std::string& path, std::string& error) {
      if (path != kHost) {
        error = "no such file";
        return std::unique_ptr<r3sim::SapSystem>();
      }
      return std::unique_ptr<r3sim::SapSystem>(std::make_unique<r3test::FakeSystem>());
    });
    RfcTestReset();
  }
  void TearDown() override {
    rfcsim::testing::SetSystemOpener({});
    rfcsim::testing::SetGetdataRunner({});
    RfcTestReset();
    r3test::ExpectNoRfcLeftovers();
  }

  static RFC_HANDLE OpenGood() { return OpenLink(kHost, "100", "developer", kPassword); }

  static RFC_ERROR_INFO LastError() {
    RFC_ERROR_INFO info;
    RfcLastError(&info);
    return info;
  }
};

}  // namespace rfctest
