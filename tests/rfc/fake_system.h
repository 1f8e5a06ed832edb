// A system double for the RFC library's tests: one client (100), one user
// (DEVELOPER, password "Pa55-word"), no tables.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "native_seams.h"
#include "rfc_api.h"
#include "rfc_testing.h"
#include "test_links.h"

namespace rfctest {

inline constexpr const char* kHost = "/systems/dev.db";
inline constexpr const char* kPassword = "Pa55-word";

class FakeSystem : public r3sim::SapSystem {
 public:
  bool CheckLogon(const std::string& client, const std::string& user, const std::string& password,
                  const std::string& language, r3sim::LogonRefusal& refusal) override {
    (void)language;
    if (client != "100") {
      refusal = {"RFC_ERROR_LOGON_FAILURE", "Client " + client + " is not available in this system"};
      return false;
    }
    if (user != "DEVELOPER" || password != kPassword) {
      refusal = {"RFC_ERROR_LOGON_FAILURE", "Name or password is incorrect (repeat logon)"};
      return false;
    }
    return true;
  }
  std::optional<abap::DictStructure> LookupStructure(const std::string&) override { return {}; }
  std::unique_ptr<abap::SqlCursor> Select(const abap::Session&, const abap::SelectQuery&) override {
    throw abap::SystemFailure{"no tables"};
  }
  int AuthorityCheck(const abap::Session&, const std::string&,
                     const std::vector<std::pair<std::string, std::string>>&) override {
    return 0;
  }
  bool FunctionExists(const std::string&) override { return false; }
  abap::FunctionResult CallFunction(const abap::Session&, const abap::FunctionCall&) override {
    throw abap::SystemFailure{"no function modules"};
  }
  std::optional<FieldText> ReadField(const std::string&, const std::string&,
                                     const std::string&) override {
    return {};
  }
  bool ClusterExists(const abap::Session&, const std::string&, const std::string&, const std::string&) override {
    return false;
  }
  std::optional<abap::ClusterPiece> ImportPiece(const abap::Session&, const std::string&,
                                                const std::string&, const std::string&,
                                                const std::string&) override {
    return {};
  }
};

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
      return std::unique_ptr<r3sim::SapSystem>(std::make_unique<FakeSystem>());
    });
    RfcTestReset();
  }
  void TearDown() override {
    rfcsim::testing::SetSystemOpener({});
    rfcsim::testing::SetGetdataRunner({});
    RfcTestReset();
    EXPECT_EQ(RfcTestOpenLinks(), 0u) << "a link was left open";
    EXPECT_EQ(RfcTestLiveTables(), 0u) << "a table was left alive";
  }

  static RFC_HANDLE OpenGood() { return OpenLink(kHost, "100", "developer", kPassword); }

  static RFC_ERROR_INFO LastError() {
    RFC_ERROR_INFO info;
    RfcLastError(&info);
    return info;
  }
};

}  // namespace rfctest
