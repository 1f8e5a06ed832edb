// Running a resolved query through the driver's exports, as the report
// engine runs one: the fields marked in each data file's field information,
// the query records handed over, then the records read across the data
// files, either from one joined program or by lookups in kept queries.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data_file.h"
#include "query_plan.h"
#include "report_query.h"

namespace host {

class QueryRunner {
 public:
  QueryRunner(const Connection& connection, const std::vector<std::unique_ptr<DataFile>>& files,
              QueryPlan& plan, const std::vector<OutputColumn>& columns, const QuerySpec& spec)
      : connection_(connection), api_(connection.api()), files_(files), plan_(plan), columns_(columns),
        limit_(spec.limit), lookup_(spec.lookup), stringForm_(spec.stringForm) {}

  // Marks the fields each data file delivers (the query's columns and the
  // source fields of its links) and places them in the record buffers.
  void Mark();
  // One query over every data file, read on the first and then the others;
  // answers the number of rows.
  std::size_t RunJoined(const RowFunction& row, const ProgressFunction& progress);
  // The first data file read alone, each linked one looked up per record
  // of the data file its link comes from; answers the number of rows.
  std::size_t RunLookup(const RowFunction& row, const ProgressFunction& progress);

 private:
  void Build(const std::vector<std::size_t>& tables, bool runNow, std::vector<r3::IndexChoice*> choices,
             bool withLinks);
  bool Read(std::size_t t, TableRecord& record);
  void Emit(const Combination& combination, const RowFunction& row);
  Cell CellOf(const OutputColumn& column, const TableRecord* record);
  std::string MemoText(std::size_t t, const unsigned char* reference);
  void Walk(std::size_t k, Combination& combination, const RowFunction& row);
  std::vector<TableRecord> LookUp(std::size_t t, const TableRecord& parent);
  bool Done() const { return limit_ != 0 && rows_ >= limit_; }
  std::uint32_t RecordCount(std::size_t t);

  const Connection& connection_;
  const DriverExports& api_;
  const std::vector<std::unique_ptr<DataFile>>& files_;
  QueryPlan& plan_;
  const std::vector<OutputColumn>& columns_;
  std::size_t limit_;
  bool lookup_, stringForm_;
  std::size_t rows_ = 0;
};

}  // namespace host
