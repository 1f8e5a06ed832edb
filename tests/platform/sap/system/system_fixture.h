// Shared test fixtures of the system tests: a temporary folder, connections
// to the demo system, sessions of its users, and a small query helper.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "abap/system_services.h"
#include "system/sap_system.h"

namespace r3sim::testing {

// A fresh folder removed at the end of the test.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// A new connection to the demo system of tests/support (demo_system.h).
std::unique_ptr<SapSystem> OpenDemo();

abap::Session Session(const std::string& client, const std::string& user, const std::string& language = "E");

// Runs a query and renders each row as its values joined by "|" (P as
// decimal text, X as hex, numbers in decimal).
std::vector<std::string> Rows(SapSystem& system, const abap::Session& session, const abap::SelectQuery& query);

abap::SqlCondition Eq(const std::string& column, abap::SqlValue value, const std::string& op = "=");
abap::SqlCondition Like(const std::string& column, const std::string& pattern, bool negate = false);
abap::SqlCondition All(std::vector<abap::SqlCondition> children, abap::SqlCondition::Kind kind = abap::SqlCondition::Kind::And);

}  // namespace r3sim::testing
