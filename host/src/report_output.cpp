#include "report_output.h"

#include <nlohmann/json.hpp>

#include "driver_error.h"
#include "text_encoding.h"

namespace host {
namespace {

class CsvWriter : public RowWriter {
 public:
  CsvWriter(const std::vector<OutputColumn>& columns, std::ostream& out) : columns_(columns), out_(out) {}
  void Row(const std::vector<Cell>& row) override {
    Heading();
    for (std::size_t i = 0; i < row.size(); ++i) out_ << (i > 0 ? "," : "") << CsvField(row[i].null ? "" : row[i].text);
    out_ << "\r\n";
  }
  void Finish() override {
    Heading();
    out_.flush();
  }

 private:
  // Written with the first row, so that a query that fails writes nothing.
  void Heading() {
    if (headed_) return;
    headed_ = true;
    for (std::size_t i = 0; i < columns_.size(); ++i) out_ << (i > 0 ? "," : "") << CsvField(columns_[i].heading);
    out_ << "\r\n";
  }
  const std::vector<OutputColumn>& columns_;
  std::ostream& out_;
  bool headed_ = false;
};

class JsonLinesWriter : public RowWriter {
 public:
  JsonLinesWriter(const std::vector<OutputColumn>& columns, std::ostream& out) : columns_(columns), out_(out) {}
  void Row(const std::vector<Cell>& row) override {
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    for (std::size_t i = 0; i < row.size(); ++i) {
      const Cell& cell = row[i];
      nlohmann::ordered_json& value = object[columns_[i].heading];
      if (cell.null) {
        value = nullptr;
      } else if (cell.numeric) {
        value = nlohmann::ordered_json::parse(cell.text);
      } else {
        value = cell.text;
      }
    }
    out_ << object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
  }
  void Finish() override { out_.flush(); }

 private:
  const std::vector<OutputColumn>& columns_;
  std::ostream& out_;
};

class TableWriter : public RowWriter {
 public:
  TableWriter(const std::vector<OutputColumn>& columns, std::ostream& out, std::size_t longTextWidth)
      : columns_(columns), out_(out), longTextWidth_(longTextWidth) {}
  void Row(const std::vector<Cell>& row) override {
    std::vector<std::string> texts;
    for (const Cell& cell : row) texts.push_back(Shown(cell));
    rows_.push_back(std::move(texts));
    numeric_.resize(row.size(), false);
    for (std::size_t i = 0; i < row.size(); ++i) {
      if (row[i].numeric) numeric_[i] = true;
    }
  }
  void Finish() override {
    std::vector<std::size_t> widths;
    for (const OutputColumn& column : columns_) {
      widths.push_back(std::max(Utf8Length(column.heading), Utf8Length(Cut(column.description, 30))));
    }
    for (const auto& row : rows_) {
      for (std::size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], Utf8Length(row[i]));
    }
    numeric_.resize(columns_.size(), false);
    std::vector<std::string> headings, descriptions, rules;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
      headings.push_back(columns_[i].heading);
      descriptions.push_back(Cut(columns_[i].description, 30));
      rules.push_back(std::string(widths[i], '-'));
    }
    Line(headings, widths, false);
    bool described = false;
    for (const std::string& description : descriptions) described = described || !description.empty();
    if (described) Line(descriptions, widths, false);
    Line(rules, widths, false);
    for (const auto& row : rows_) Line(row, widths, true);
    out_ << "(" << rows_.size() << (rows_.size() == 1 ? " row)" : " rows)") << '\n';
    out_.flush();
  }

 private:
  static std::string Cut(const std::string& text, std::size_t width) {
    if (Utf8Length(text) <= width) return text;
    return Utf8Prefix(text, width - 1) + "\xE2\x80\xA6";  // an ellipsis
  }
  std::string Shown(const Cell& cell) const {
    if (cell.null) return "";
    std::string text;
    for (char c : cell.text) text += (c == '\n' || c == '\r' || c == '\t') ? ' ' : c;
    return Cut(text, cell.longText ? longTextWidth_ : 60);
  }
  void Line(const std::vector<std::string>& cells, const std::vector<std::size_t>& widths, bool alignNumbers) {
    std::string line;
    for (std::size_t i = 0; i < cells.size(); ++i) {
      std::string pad(widths[i] - Utf8Length(cells[i]), ' ');
      if (i > 0) line += "  ";
      line += alignNumbers && numeric_[i] ? pad + cells[i] : cells[i] + pad;
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out_ << line << '\n';
  }

  const std::vector<OutputColumn>& columns_;
  std::ostream& out_;
  std::size_t longTextWidth_;
  std::vector<std::vector<std::string>> rows_;
  std::vector<bool> numeric_;
};

}  // namespace

OutputFormat ParseOutputFormat(const std::string& name) {
  if (name == "table") return OutputFormat::Table;
  if (name == "csv") return OutputFormat::Csv;
  if (name == "json" || name == "jsonl") return OutputFormat::JsonLines;
  throw HostError("unknown output format \"" + name + "\" (table, csv or json)");
}

std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

std::unique_ptr<RowWriter> MakeRowWriter(OutputFormat format, const std::vector<OutputColumn>& columns,
                                         std::ostream& out, std::size_t longTextWidth) {
  switch (format) {
    case OutputFormat::Csv: return std::make_unique<CsvWriter>(columns, out);
    case OutputFormat::JsonLines: return std::make_unique<JsonLinesWriter>(columns, out);
    default: return std::make_unique<TableWriter>(columns, out, longTextWidth);
  }
}

}  // namespace host
