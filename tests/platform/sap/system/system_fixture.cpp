// Shared test fixtures of the system tests.
#include "system_fixture.h"

#include <unistd.h>

#include <random>

#include "demo_system.h"

namespace r3sim::testing {

TempFolder::TempFolder() {
  std::random_device rd;
  path_ = std::filesystem::temp_directory_path() /
          ("r3sim-system-test-" + std::to_string(getpid()) + "-" + std::to_string(rd()));
  std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::unique_ptr<SapSystem> OpenDemo() {
  std::string error;
  auto system = SapSystem::Open(r3test::DemoSystemPath(), error);
  EXPECT_TRUE(system) << error;
  return system;
}

abap::Session Session(const std::string& client, const std::string& user, const std::string& language) {
  return abap::Session{client, user, language};
}

std::vector<std::string> Rows(SapSystem& system, const abap::Session& session, const abap::SelectQuery& query) {
  std::vector<std::string> out;
  auto cursor = system.Select(session, query);
  std::vector<abap::SqlValue> row;
  while (cursor->Next(row)) {
    std::string line;
    for (size_t i = 0; i < row.size(); ++i) {
      if (i) line += "|";
      const abap::SqlValue& v = row[i];
      switch (v.kind) {
        case abap::SqlValue::Kind::Integer: line += std::to_string(v.integer); break;
        case abap::SqlValue::Kind::Real: line += std::to_string(v.real); break;
        case abap::SqlValue::Kind::Null: line += "<null>"; break;
        default: line += v.text;
      }
    }
    out.push_back(line);
  }
  return out;
}

abap::SqlCondition Eq(const std::string& column, abap::SqlValue value, const std::string& op) {
  abap::SqlCondition c;
  c.kind = abap::SqlCondition::Kind::Compare;
  c.column = column;
  c.op = op;
  c.value = std::move(value);
  return c;
}

abap::SqlCondition Like(const std::string& column, const std::string& pattern, bool negate) {
  abap::SqlCondition c;
  c.kind = negate ? abap::SqlCondition::Kind::NotLike : abap::SqlCondition::Kind::Like;
  c.column = column;
  c.value = abap::SqlValue::OfText(pattern);
  return c;
}

abap::SqlCondition All(std::vector<abap::SqlCondition> children, abap::SqlCondition::Kind kind) {
  abap::SqlCondition c;
  c.kind = kind;
  c.children = std::move(children);
  return c;
}

}  // namespace r3sim::testing
