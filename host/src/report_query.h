// A report query run as the report engine runs one: the data files opened,
// the fields it uses marked in their field information with their places
// in the record buffers, the selection and links handed over in the
// report engine's records, then the records read across the data files.
//
// Joined: one query over every data file, read on the first data file and
// then on the others. Lookup: the first data file read alone, and every
// linked data file kept as a query of its own that the driver re-runs for
// each value of the link field (the driver's linked lookup).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "connection.h"
#include "data_file.h"
#include "query_text.h"
#include "typed_value.h"

namespace host {

struct QueryPlan;

struct QuerySpec {
  std::vector<std::string> tables;      // data files in query order; the first is the primary one
  std::vector<std::string> fields;      // field lists; none: every field of every data file
  std::vector<std::string> conditions;  // selections, all of which a record meets
  std::vector<std::string> links;
  bool lookup = false;
  // Values in the string form of the report engine's second record: the
  // text the system wrote (dates as 20231231), cut to the field's SAP
  // length; from the data files that deliver that record: the last one of a
  // joined query, every one of a lookup query.
  bool stringForm = false;
  // Tables that no chain of links joins are refused unless this is set:
  // then the rows are every combination of theirs.
  bool cross = false;
  // Rows are cut here as they are read; the server still produces all of
  // them. 0: every record.
  std::size_t limit = 0;
};

// Checks the texts of a query (fields, selections, links) and that links
// join all of its tables, before anything is sent; throws UsageError.
void CheckQueryText(const QuerySpec& spec);

struct OutputColumn {
  std::size_t table = 0;
  std::size_t field = 0;
  std::string heading;      // FIELD for a query of one table, else TABLE.FIELD
  std::string description;  // UTF-8, in the logon language
  std::uint16_t valueType = 0;
  std::uint16_t displayLength = 0;
};

// Told how far the reading has come; total 0 when it is not known.
using ProgressFunction = std::function<void(std::size_t done, std::size_t total)>;
using RowFunction = std::function<void(const std::vector<Cell>& row)>;

class ReportQuery {
 public:
  // Opens the data files and resolves fields, selections and links; throws
  // HostError or DriverError.
  ReportQuery(const Connection& connection, const QuerySpec& spec);
  ~ReportQuery();
  ReportQuery(const ReportQuery&) = delete;
  ReportQuery& operator=(const ReportQuery&) = delete;

  const std::vector<OutputColumn>& columns() const { return columns_; }
  // Runs the query and hands over each row; answers the number of rows.
  std::size_t Run(const RowFunction& row, const ProgressFunction& progress = nullptr);

 private:
  const Connection& connection_;
  QuerySpec spec_;
  std::vector<std::unique_ptr<DataFile>> files_;
  std::vector<OutputColumn> columns_;
  std::unique_ptr<QueryPlan> plan_;
};

}  // namespace host
