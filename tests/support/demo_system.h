// The demo system of the tests: one system file per test process, made on
// first use in a temporary folder and removed when the process ends.
#pragma once

#include <functional>
#include <string>

struct sqlite3_stmt;

namespace r3test {

// The path of the demo system file (system.r3s). Besides what
// r3sim::CreateDemoSystem makes (scale 1) it has the users PILOT (kPilot)
// and LONGPW (kLong), a
// maintenance view ZKVR_MATM (view class C, never listed) and a cluster piece
// PAYROLL_ARCHIVE whose reference table ZPAY_ARCHIVE has a German
// description only. A failure to make it fails the current test and leaves
// the path empty.
const std::string& DemoSystemPath();

// Runs an SQL query on the demo system file, read-only, and hands the
// statement to row once per result row, so that each test turns the columns
// into the values it compares. A failure to open the file or to prepare the
// query fails the current test.
void ForEachDemoSqlRow(const std::string& query, const std::function<void(sqlite3_stmt*)>& row);

}  // namespace r3test
