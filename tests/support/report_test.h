// The fixture of the tests that run reports on the demo system through the
// exports: logged on without a dialog, one report's data files (opened,
// marked, linked, run) whose every step must succeed, and at the end the
// data files closed and the log-off.
#pragma once

#include <initializer_list>
#include <vector>

#include "driver_system_test.h"
#include "report_files.h"

namespace r3test {

class ReportTest : public SystemTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Opens a data file of the report; returns its index. A failure fails
  // the current test.
  int Open(const char* name);
  // The index of a field of data file t; a missing one fails the current
  // test and gives 0.
  int FieldIndex(int t, const char* field) const { return report_.FieldIndex(t, field); }
  // Marks the fields for record buffer 1 (or 2), in field order, at offsets
  // one after the other.
  void Use(int t, int record, std::initializer_list<const char*> fields) { report_.Use(t, record, fields); }
  r3::TableLink Link(int from, int to, const FieldPairs& pairs, std::uint16_t joinType = r3::kEqualJoin) const {
    return report_.Link(from, to, pairs, joinType);
  }
  // Builds and runs (or keeps) the query on every data file, in index
  // order; errorText_ gets the export's text.
  int Run(std::vector<r3::TableLink*> links = {}, std::vector<r3::SelectionCondition*> conditions = {},
          int runNow = 1, std::vector<r3::IndexChoice*> choices = {});
  // The same for a query on some of the data files, in the order given.
  int RunOn(const std::vector<int>& files, std::vector<r3::TableLink*> links = {},
            std::vector<r3::SelectionCondition*> conditions = {}, int runNow = 1,
            std::vector<r3::IndexChoice*> choices = {});

  r3::SapConnection* connection_ = nullptr;
  ReportFiles report_;
  char errorText_[255] = "";
};

}  // namespace r3test
