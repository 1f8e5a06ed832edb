#include "report_test.h"

#include <string>
#include <utility>

namespace r3test {

void ReportTest::SetUp() {
  SystemTest::SetUp();
  connection_ = LogOnSilently();
  ASSERT_NE(connection_, nullptr);
  report_.SetConnection(connection_);
}

void ReportTest::TearDown() {
  report_.Release();
  SQLLogOffSQLServer(connection_, 0);
  SystemTest::TearDown();
}

int ReportTest::Open(const char* name) {
  std::string text;
  EXPECT_EQ(report_.Open(name, &text), 0) << name << ": " << text;
  return report_.Count() - 1;
}

int ReportTest::Run(std::vector<r3::TableLink*> links, std::vector<r3::SelectionCondition*> conditions,
                    int runNow, std::vector<r3::IndexChoice*> choices) {
  return RunOn(report_.All(), std::move(links), std::move(conditions), runNow, std::move(choices));
}

int ReportTest::RunOn(const std::vector<int>& files, std::vector<r3::TableLink*> links,
                      std::vector<r3::SelectionCondition*> conditions, int runNow,
                      std::vector<r3::IndexChoice*> choices) {
  errorText_[0] = '\0';
  return report_.Run(files, {std::move(links), std::move(conditions), runNow, std::move(choices)}, errorText_);
}

}  // namespace r3test
