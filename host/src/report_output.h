// Writing a report's rows: an aligned table for reading on a terminal, CSV
// (RFC 4180) or JSON lines for other programs.
#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "report_query.h"

namespace host {

enum class OutputFormat { Table, Csv, JsonLines };

// "table", "csv", "json"; throws HostError for anything else.
OutputFormat ParseOutputFormat(const std::string& name);

class RowWriter {
 public:
  virtual ~RowWriter() = default;
  virtual void Row(const std::vector<Cell>& row) = 0;
  // Ends the output (the table writer prints everything here).
  virtual void Finish() = 0;
};

// The table shows long texts cut to longTextWidth characters and every
// other value to at most 60.
std::unique_ptr<RowWriter> MakeRowWriter(OutputFormat format, const std::vector<OutputColumn>& columns,
                                         std::ostream& out, std::size_t longTextWidth = 40);

// One CSV field: quoted when it holds a comma, a quote or a line break.
std::string CsvField(const std::string& text);

}  // namespace host
