#include "report_output.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "driver_error.h"
#include "text_encoding.h"

namespace host {
namespace {

std::string Shown(const Cell& cell, const OutputOptions& options) { return cell.null ? options.nullText : cell.text; }

std::string Cut(const std::string& text, std::size_t width) {
  if (Utf8Length(text) <= width) return text;
  if (width == 0) return "";
  return Utf8Prefix(text, width - 1) + "\xE2\x80\xA6";  // an ellipsis
}

class CsvWriter : public RowWriter {
 public:
  CsvWriter(const OutputOptions& options, const std::vector<OutputColumn>& columns, std::ostream& out)
      : options_(options), columns_(columns), out_(out) {}
  void Row(const std::vector<Cell>& row) override {
    Heading();
    for (std::size_t i = 0; i < row.size(); ++i) {
      if (i > 0) out_ << options_.delimiter;
      out_ << CsvField(Shown(row[i], options_), options_.delimiter);
    }
    out_ << "\r\n";
  }
  void Finish() override {
    Heading();
    out_.flush();
  }

 private:
  // Written with the first row, so that a query that fails writes nothing.
  void Heading() {
    if (headed_ || !options_.header) return;
    headed_ = true;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
      if (i > 0) out_ << options_.delimiter;
      out_ << CsvField(columns_[i].heading, options_.delimiter);
    }
    out_ << "\r\n";
  }
  const OutputOptions& options_;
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

void WriteRowCount(std::ostream& out, std::size_t rows) {
  out << "(" << rows << (rows == 1 ? " row)" : " rows)") << '\n';
}

// Every record as its fields, one "FIELD = value" line each, the names
// aligned, a blank line between records; values whole.
class LineWriter : public RowWriter {
 public:
  LineWriter(const OutputOptions& options, const std::vector<OutputColumn>& columns, std::ostream& out)
      : options_(options), columns_(columns), out_(out) {
    for (const OutputColumn& column : columns_) nameWidth_ = std::max(nameWidth_, Utf8Length(column.heading));
  }
  void Row(const std::vector<Cell>& row) override {
    if (rows_++ > 0) out_ << '\n';
    for (std::size_t i = 0; i < row.size(); ++i) {
      const std::string& name = columns_[i].heading;
      out_ << name << std::string(nameWidth_ - Utf8Length(name), ' ') << " = " << Shown(row[i], options_) << '\n';
    }
  }
  void Finish() override {
    if (rows_ > 0) out_ << '\n';
    WriteRowCount(out_, rows_);
    out_.flush();
  }

 private:
  const OutputOptions& options_;
  const std::vector<OutputColumn>& columns_;
  std::ostream& out_;
  std::size_t nameWidth_ = 0;
  std::size_t rows_ = 0;
};

class CountWriter : public RowWriter {
 public:
  explicit CountWriter(std::ostream& out) : out_(out) {}
  void Row(const std::vector<Cell>&) override { ++rows_; }
  void Finish() override {
    out_ << rows_ << '\n';
    out_.flush();
  }

 private:
  std::ostream& out_;
  std::size_t rows_ = 0;
};

class TableWriter : public RowWriter {
 public:
  TableWriter(const OutputOptions& options, const std::vector<OutputColumn>& columns, std::ostream& out)
      : options_(options), columns_(columns), out_(out) {}
  void Row(const std::vector<Cell>& row) override {
    std::vector<std::string> texts;
    for (const Cell& cell : row) texts.push_back(Flat(cell));
    rows_.push_back(std::move(texts));
    numeric_.resize(row.size(), false);
    for (std::size_t i = 0; i < row.size(); ++i) {
      if (row[i].numeric) numeric_[i] = true;
    }
  }
  void Finish() override {
    numeric_.resize(columns_.size(), false);
    std::vector<std::string> headings, descriptions;
    for (const OutputColumn& column : columns_) {
      headings.push_back(column.heading);
      descriptions.push_back(Cut(column.description, 30));
    }
    std::vector<std::size_t> widths;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
      widths.push_back(options_.header ? std::max(Utf8Length(headings[i]), Utf8Length(descriptions[i])) : 0);
    }
    for (const auto& row : rows_) {
      for (std::size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], Utf8Length(row[i]));
    }
    FitWidth(widths);
    if (options_.header) {
      Line(headings, widths, false);
      bool described = false;
      for (const std::string& description : descriptions) described = described || !description.empty();
      if (described) Line(descriptions, widths, false);
      std::vector<std::string> rules;
      for (std::size_t width : widths) rules.push_back(std::string(width, '-'));
      Line(rules, widths, false);
    }
    for (const auto& row : rows_) Line(row, widths, true);
    if (options_.header) WriteRowCount(out_, rows_.size());
    out_.flush();
  }

 private:
  std::string Flat(const Cell& cell) const {
    std::string text;
    for (char c : Shown(cell, options_)) text += (c == '\n' || c == '\r' || c == '\t') ? ' ' : c;
    return Cut(text, cell.longText ? options_.longTextWidth : 60);
  }
  // Narrows the widest columns to one width, the largest at which a line
  // fits the terminal (never below a few characters).
  void FitWidth(std::vector<std::size_t>& widths) const {
    if (options_.width == 0 || widths.empty()) return;
    const std::size_t separators = 2 * (widths.size() - 1);
    auto total = [&widths, separators](std::size_t limit) {
      std::size_t sum = separators;
      for (std::size_t width : widths) sum += std::min(width, limit);
      return sum;
    };
    std::size_t limit = *std::max_element(widths.begin(), widths.end());
    constexpr std::size_t kNarrowest = 4;
    while (limit > kNarrowest && total(limit) > options_.width) --limit;
    for (std::size_t& width : widths) width = std::min(width, limit);
  }
  void Line(const std::vector<std::string>& cells, const std::vector<std::size_t>& widths, bool alignNumbers) {
    std::string line;
    for (std::size_t i = 0; i < cells.size(); ++i) {
      std::string cell = Cut(cells[i], widths[i]);
      std::string pad(widths[i] - Utf8Length(cell), ' ');
      if (i > 0) line += "  ";
      line += alignNumbers && numeric_[i] ? pad + cell : cell + pad;
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out_ << line << '\n';
  }

  const OutputOptions& options_;
  const std::vector<OutputColumn>& columns_;
  std::ostream& out_;
  std::vector<std::vector<std::string>> rows_;
  std::vector<bool> numeric_;
};

}  // namespace

OutputFormat ParseOutputFormat(const std::string& name) {
  if (name == "table") return OutputFormat::Table;
  if (name == "csv") return OutputFormat::Csv;
  if (name == "json" || name == "jsonl") return OutputFormat::JsonLines;
  if (name == "line") return OutputFormat::Line;
  throw UsageError("unknown output format \"" + name + "\" (table, csv, json or line)");
}

char ParseDelimiter(const std::string& text) {
  if (text == "\\t") return '\t';
  if (text.size() != 1 || text == "\"" || text == "\r" || text == "\n" ||
      static_cast<unsigned char>(text[0]) >= 0x80) {
    throw UsageError("--delimiter \"" + text + "\": one character (or \\t for a tab), not a quote or a line break");
  }
  return text[0];
}

std::string CsvField(const std::string& text, char delimiter) {
  if (text.find_first_of(std::string("\"\r\n") + delimiter) == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

std::unique_ptr<RowWriter> MakeRowWriter(const OutputOptions& options, const std::vector<OutputColumn>& columns,
                                         std::ostream& out) {
  if (options.countOnly) return std::make_unique<CountWriter>(out);
  switch (options.format) {
    case OutputFormat::Csv: return std::make_unique<CsvWriter>(options, columns, out);
    case OutputFormat::JsonLines: return std::make_unique<JsonLinesWriter>(columns, out);
    case OutputFormat::Line: return std::make_unique<LineWriter>(options, columns, out);
    default: return std::make_unique<TableWriter>(options, columns, out);
  }
}

}  // namespace host
