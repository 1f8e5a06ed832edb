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

#include "driver_system_test.h"
#include "interface/data_file_records.h"
#include "interface/index_records.h"
#include "interface/query_records.h"

namespace r3test {

using Row = std::vector<std::string>;
using Rows = std::vector<Row>;

// The rows of an SQL query on the system file; NULL gives "null", a REAL
// is written with %.12g (as Shown writes the driver's doubles).
Rows Sql(const std::string& query);

// A UTF-8 text as the system hands it to the driver: in Latin-1.
std::string Latin1(const std::string& utf8);

// The report engine's buffers for one data file: record buffer 1 and 2 with
// their null flags, filled with a pattern before each read so that what was
// not written shows.
struct Buffers {
  std::vector<unsigned char> record1, record2;
  std::vector<std::uint16_t> nulls1, nulls2;
  void Fill() {
    std::fill(record1.begin(), record1.end(), 0xA5);
    std::fill(record2.begin(), record2.end(), 0xA5);
    std::fill(nulls1.begin(), nulls1.end(), 0x5A5A);
    std::fill(nulls2.begin(), nulls2.end(), 0x5A5A);
  }
  bool Untouched2() const {
    for (unsigned char b : record2) {
      if (b != 0xA5) return false;
    }
    for (std::uint16_t n : nulls2) {
      if (n != 0x5A5A) return false;
    }
    return true;
  }
};

class RecordsTest : public SystemTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Opens a data file; returns its index in the query.
  int Open(const char* name);
  int FieldIndex(int t, const char* field);
  // Marks the fields for record buffer 1 (or 2), in field order, at
  // offsets one after the other.
  void Use(int t, int record, std::initializer_list<const char*> fields);

  int Run(std::vector<r3::TableLink*> links = {}, std::vector<r3::SelectionCondition*> conditions = {},
          int runNow = 1, std::vector<r3::IndexChoice*> choices = {});
  // The same for a query on some of the data files, in the order given.
  int RunOn(std::vector<int> files, std::vector<r3::TableLink*> links = {},
            std::vector<r3::SelectionCondition*> conditions = {}, int runNow = 1,
            std::vector<r3::IndexChoice*> choices = {});
  r3::TableLink Link(int from, int to, std::vector<std::pair<const char*, const char*>> pairs,
                     std::uint16_t joinType = r3::kEqualJoin);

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

  std::vector<std::string> MemoFiles() const;

  r3::SapConnection* connection_ = nullptr;
  std::vector<r3::DataFileHandle*> handles_;
  std::vector<r3::DataFileInfo*> infos_;
  std::vector<Buffers> buffers_;
  std::vector<std::vector<int>> used1_, used2_;
  char errorText_[255] = "";
  std::string tmpdir_;
  std::string savedTmpdir_;
};

// A selection condition on a text field whose ranges live with it.
struct Condition {
  std::vector<std::string> values;
  std::vector<r3::ValueRange> ranges;
  r3::SelectionCondition record;
  Condition(const char* table, const char* field, std::vector<std::pair<const char*, const char*>> bounds);
  Condition(const Condition&) = delete;
  Condition& operator=(const Condition&) = delete;
};

}  // namespace r3test
