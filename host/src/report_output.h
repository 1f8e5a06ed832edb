// Writing a report's rows: an aligned table for reading on a terminal, one
// "field = value" line a field for reading records one by one, CSV (RFC
// 4180) or JSON lines for other programs, or only the number of rows.
#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "report_query.h"

namespace host {

enum class OutputFormat { Table, Csv, JsonLines, Line };

// "table", "csv", "json", "line"; throws UsageError for anything else.
OutputFormat ParseOutputFormat(const std::string& name);

struct OutputOptions {
  OutputFormat format = OutputFormat::Csv;
  bool header = true;          // CSV: the heading line; table: headings and the row count
  char delimiter = ',';        // CSV
  std::string nullText;        // a null value in a table, CSV and lines; JSON writes null
  std::size_t width = 0;       // table: the terminal's width, 0 for no limit
  std::size_t longTextWidth = 40;  // table: long texts cut to this many characters
  bool countOnly = false;      // only the number of rows, whatever the format
};

// The delimiter a --delimiter text names: one character, or \t for a tab;
// not a quote or a line break. Throws UsageError.
char ParseDelimiter(const std::string& text);

class RowWriter {
 public:
  virtual ~RowWriter() = default;
  virtual void Row(const std::vector<Cell>& row) = 0;
  // Ends the output (the table writer prints everything here).
  virtual void Finish() = 0;
};

// The table cuts long texts to longTextWidth characters and every other
// value to at most 60, then the widest columns until a line fits the width.
std::unique_ptr<RowWriter> MakeRowWriter(const OutputOptions& options, const std::vector<OutputColumn>& columns,
                                         std::ostream& out);

// One CSV field: quoted when it holds the delimiter, a quote or a line break.
std::string CsvField(const std::string& text, char delimiter = ',');

}  // namespace host
