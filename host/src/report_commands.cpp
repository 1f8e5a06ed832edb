#include "report_commands.h"

#include "data_file.h"
#include "driver_error.h"
#include "query_text.h"
#include "progress_bar.h"
#include "text_encoding.h"
#include "typed_value.h"

namespace host {
namespace {

// A small listing written with the query writers: the columns are texts.
struct Listing {
  std::vector<OutputColumn> columns;
  explicit Listing(std::initializer_list<const char*> headings) {
    for (const char* heading : headings) columns.push_back({0, 0, heading, "", r3::kValueString, 0});
  }
};

Cell TextCell(const std::string& text) {
  Cell cell;
  cell.null = false;
  cell.text = text;
  return cell;
}

Cell NumberCell(std::size_t value) {
  Cell cell = TextCell(std::to_string(value));
  cell.numeric = true;
  return cell;
}

}  // namespace

void PrintLogon(const Connection& connection, std::ostream& out) {
  out << "logged on as " << connection.userUsed() << " to " << connection.systemUsed() << "\n"
      << "option text: " << connection.optionTextUsed() << "\n";
  char options[256] = "";
  std::uint32_t serverLength = 0, optionsLength = sizeof options, userLength = 0, passwordLength = 0, rfcHandle = 0;
  if (connection.api().SQLFetchSAPConnectInfo(1, nullptr, &serverLength, options, &optionsLength, nullptr, &userLength,
                                              nullptr, &passwordLength, &rfcHandle) == 0) {
    out << "connect information: RFC handle " << rfcHandle << "\n";
  }
}

void PrintTables(const Connection& connection, const TableListRequest& request, bool clusters,
                 const OutputOptions& options, std::ostream& out) {
  Listing listing{"NAME", "DESCRIPTION"};
  auto writer = MakeRowWriter(options, listing.columns, out);
  for (const TableEntry& entry : FetchTableList(connection, request)) {
    if (entry.dataCluster && !clusters) continue;
    writer->Row({TextCell(Latin1ToUtf8(entry.name)), TextCell(Latin1ToUtf8(entry.description))});
  }
  writer->Finish();
}

void PrintDescribe(const Connection& connection, const std::string& name, const OutputOptions& options,
                   std::ostream& out) {
  DataFile file(connection, DictionaryName(name));
  IndexListView indexes(file);
  std::vector<std::vector<std::uint16_t>> keys = indexes.KeyFields();
  const bool framed = options.format == OutputFormat::Table && options.header && !options.countOnly;
  if (framed) out << file.name() << ": " << file.fieldCount() << " fields\n";
  Listing listing{"FIELD", "TYPE", "SIZE", "DISPLAY_LENGTH", "INDEX", "DESCRIPTION"};
  auto writer = MakeRowWriter(options, listing.columns, out);
  for (std::size_t j = 0; j < file.fieldCount(); ++j) {
    FieldView field = file.Field(j);
    std::string index;
    for (std::size_t i = 0; i < keys.size(); ++i) {
      if (!keys[i].empty() && keys[i][0] == j) index = std::to_string(i + 1);
    }
    writer->Row({TextCell(field.name),
                 TextCell(std::string(ValueTypeName(field.valueType)) + " (" + std::to_string(field.valueType) + ")"),
                 NumberCell(field.valueSize), NumberCell(field.displayLength), TextCell(index),
                 TextCell(Latin1ToUtf8(field.description))});
  }
  writer->Finish();
  if (framed) out << keys.size() << " indexes (INDEX: the index whose first key field is the field)\n";
}

std::size_t RunReport(const Connection& connection, const QuerySpec& query, const OutputOptions& options,
                      bool progress, std::ostream& out) {
  ReportQuery report(connection, query);
  auto writer = MakeRowWriter(options, report.columns(), out);
  std::size_t rows = 0;
  {
    ProgressBar bar(progress);
    rows = report.Run([&writer](const std::vector<Cell>& row) { writer->Row(row); },
                      [&bar](std::size_t done, std::size_t total) { bar.Update(done, total); });
  }
  writer->Finish();
  return rows;
}

void PrintQueryText(const Driver& driver, std::ostream& out) {
  r3::SqlTextRecord text{};
  char errorText[r3::kErrorTextSize + 1] = "";
  Check("the query's text", driver.api().SQLBuildAndExecSQLQueryVer20(nullptr, 0, nullptr, nullptr, 0, 0, 0, nullptr, 0,
                                                                      nullptr, 0, nullptr, 0, 0, 1, 0, &text, errorText),
        errorText);
  // The record is packed: its members are read by value.
  const char* const heading[] = {text.text0, text.text4, text.text10, text.text14};
  const char* const sections[][2] = {{text.text18, text.text22}, {text.text26, text.text30}};
  std::string shown;
  for (const char* piece : heading) {
    if (piece != nullptr) shown += piece;
  }
  shown += "\n";
  for (const auto& section : sections) {
    if (section[0] != nullptr && section[1] != nullptr) shown += std::string(section[0]) + section[1];
  }
  driver.api().SQLFreeSQLQueryVer110(&text, 0);
  std::string lines;
  for (char c : shown) {
    if (c != '\r') lines += c;
  }
  out << Latin1ToUtf8(lines);
  out.flush();
}

}  // namespace host
