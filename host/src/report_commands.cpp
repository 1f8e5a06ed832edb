#include "report_commands.h"

#include "data_file.h"
#include "progress_bar.h"
#include "text_encoding.h"
#include "typed_value.h"

namespace host {
namespace {

// The kind of SAP field behind a report-engine type; the driver hands out
// the type it delivers, and the SAP length as the display length less one.
const char* SapKind(std::uint16_t valueType) {
  switch (valueType) {
    case r3::kValueInt16: return "INT1/INT2";
    case r3::kValueInt32: return "INT4";
    case r3::kValueNumber: return "DEC/QUAN/FLTP";
    case r3::kValueCurrency: return "CURR";
    case r3::kValueDate: return "DATS";
    case r3::kValueTime: return "TIMS";
    case r3::kValueString: return "CHAR/NUMC";
    case r3::kValueMemo: return "long CHAR/LCHR";
    default: return "RAW/other";
  }
}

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

void PrintTables(const Connection& connection, const TableListRequest& request, bool clusters, OutputFormat format,
                 std::ostream& out) {
  Listing listing{"NAME", "DESCRIPTION"};
  auto writer = MakeRowWriter(format, listing.columns, out);
  for (const TableEntry& entry : FetchTableList(connection, request)) {
    if (entry.dataCluster && !clusters) continue;
    writer->Row({TextCell(entry.name), TextCell(Latin1ToUtf8(entry.description))});
  }
  writer->Finish();
}

void PrintDescribe(const Connection& connection, const std::string& name, OutputFormat format, std::ostream& out) {
  DataFile file(connection, name);
  IndexListView indexes(file);
  std::vector<std::vector<std::uint16_t>> keys = indexes.KeyFields();
  if (format == OutputFormat::Table) out << file.name() << ": " << file.fieldCount() << " fields\n";
  Listing listing{"FIELD", "SAP TYPE", "SAP LENGTH", "TYPE", "SIZE", "INDEX", "DESCRIPTION"};
  auto writer = MakeRowWriter(format, listing.columns, out);
  for (std::size_t j = 0; j < file.fieldCount(); ++j) {
    FieldView field = file.Field(j);
    std::string index;
    for (std::size_t i = 0; i < keys.size(); ++i) {
      if (!keys[i].empty() && keys[i][0] == j) index = std::to_string(i + 1);
    }
    writer->Row({TextCell(field.name), TextCell(SapKind(field.valueType)),
                 NumberCell(field.displayLength > 0 ? field.displayLength - 1u : 0u),
                 TextCell(std::string(ValueTypeName(field.valueType)) + " (" + std::to_string(field.valueType) + ")"),
                 NumberCell(field.valueSize), TextCell(index), TextCell(Latin1ToUtf8(field.description))});
  }
  writer->Finish();
  if (format == OutputFormat::Table) {
    out << keys.size() << " indexes, one on each field that is not a long text (INDEX above)\n";
  }
}

std::size_t RunReport(const Connection& connection, const QuerySpec& query, OutputFormat format, bool progress,
                      std::ostream& out) {
  ReportQuery report(connection, query);
  auto writer = MakeRowWriter(format, report.columns(), out);
  std::size_t rows = 0;
  {
    ProgressBar bar(progress);
    rows = report.Run([&writer](const std::vector<Cell>& row) { writer->Row(row); },
                      [&bar](std::size_t done, std::size_t total) { bar.Update(done, total); });
  }
  writer->Finish();
  return rows;
}

}  // namespace host
