// Record delivery on the demo system through the exports, as the report
// engine drives it: open the data files, mark the fields of both record
// buffers, run (or keep) the query, read the records and memo texts, and
// compare with the same question answered by SQL on the system file.
#pragma once

#include <sqlite3.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "interface/data_file_records.h"
#include "interface/index_records.h"
#include "interface/query_records.h"
#include "latin1.h"
#include "report_test.h"
#include "temporary_folder.h"

namespace r3test {

using Row = std::vector<std::string>;
using Rows = std::vector<Row>;

// The rows of an SQL query on the system file; NULL gives "null", a REAL
// is written with %.12g (as Shown writes the driver's doubles).
Rows Sql(const std::string& query);

// The report fixture with a temporary folder of its own for the memo files,
// which must all be gone when a test ends. Before each read the buffers are
// filled with a pattern, so that what was not written shows.
class RecordsTest : public ReportTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Fills data file t's record buffers and null flags with the pattern.
  void Fill(int t);
  // True when the read left data file t's record buffer 2 and its null
  // flags as Fill made them.
  bool Untouched2(int t) const;

  // One read of data file t into its buffers: the result, and record read;
  // errorText (255 bytes) gets what the read writes there.
  std::pair<int, int> Read(int t, char* errorText = nullptr);
  // The values of data file t's last read: record buffer 1 (or 2) field by
  // field, as text: "null", numbers in decimal, doubles with %.12g, strings
  // as they are, memos as "memo <column> <count> <offset>".
  Row Shown(int t, int record);
  // The text of a memo value of data file t as SQLFetchPersistentMemoField
  // hands it out; "(null)" for none.
  std::string MemoText(int t, const std::string& shownMemo);
  // Reads data file t (a one-table query) to the end; every record's
  // values of both buffers, buffer 2 after buffer 1.
  Rows ReadAll(int t, bool withRecord2 = true);

  std::vector<std::string> MemoFiles() const { return tmpdir_.Files(); }

  TemporaryFolder tmpdir_{"r3records"};
};

}  // namespace r3test
