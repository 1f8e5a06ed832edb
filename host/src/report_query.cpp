#include "report_query.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>

#include "driver_error.h"
#include "record_marks.h"
#include "selection_records.h"
#include "text_encoding.h"

namespace host {
namespace {

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

struct ResolvedCondition {
  std::size_t table, field;
  ConditionText text;
};

struct ResolvedLink {
  std::size_t from, to;
  std::vector<std::pair<std::size_t, std::size_t>> pairs;
  JoinType joinType;
  std::string text;
};

// A delivered record of each data file of a row; null where a left outer
// link found nothing.
using Combination = std::vector<const TableRecord*>;

}  // namespace

struct ReportQuery::Plan {
  std::vector<ResolvedCondition> conditions;
  std::vector<ResolvedLink> links;
  std::vector<std::unique_ptr<RecordMarks>> marks;
  // Lookup: the link by which each data file after the first is reached,
  // and the order in which the lookups nest.
  std::vector<const ResolvedLink*> linkInto;
  std::vector<std::size_t> lookupOrder;
};

namespace {

std::size_t TableIndex(const std::vector<std::unique_ptr<DataFile>>& files, const std::string& name,
                       const std::string& context) {
  for (std::size_t t = 0; t < files.size(); ++t) {
    if (Upper(files[t]->name()) == Upper(name)) return t;
  }
  throw HostError(context + ": " + name + " is not one of the query's tables");
}

std::size_t FieldIndex(const DataFile& file, const std::string& field, const std::string& context) {
  int j = file.FindField(field);
  if (j < 0) throw HostError(context + ": " + file.name() + " has no field " + field);
  return static_cast<std::size_t>(j);
}

std::pair<std::size_t, std::size_t> Resolve(const std::vector<std::unique_ptr<DataFile>>& files, const FieldRef& ref,
                                             const std::string& context) {
  if (!ref.table.empty()) {
    std::size_t t = TableIndex(files, ref.table, context);
    return {t, FieldIndex(*files[t], ref.field, context)};
  }
  std::vector<std::pair<std::size_t, std::size_t>> found;
  for (std::size_t t = 0; t < files.size(); ++t) {
    int j = files[t]->FindField(ref.field);
    if (j >= 0) found.emplace_back(t, static_cast<std::size_t>(j));
  }
  if (found.empty()) throw HostError(context + ": no table of the query has the field " + ref.field);
  if (found.size() > 1) {
    throw HostError(context + ": " + ref.field + " is in " + files[found[0].first]->name() + " and " +
                    files[found[1].first]->name() + "; write TABLE." + ref.field);
  }
  return found[0];
}

bool Delivers(std::uint16_t valueType) { return valueType != r3::kValueUnsupported; }

}  // namespace

ReportQuery::ReportQuery(const Connection& connection, const QuerySpec& spec)
    : connection_(connection), spec_(spec), plan_(std::make_unique<Plan>()) {
  if (spec.tables.empty()) throw HostError("a query needs at least one table");
  for (const std::string& name : spec.tables) {
    auto file = std::make_unique<DataFile>(connection, Upper(name));
    for (const auto& earlier : files_) {
      if (Upper(earlier->name()) == Upper(file->name())) {
        throw HostError("the table " + file->name() + " is named twice; a query reads each table once");
      }
    }
    files_.push_back(std::move(file));
  }

  auto addColumn = [this](std::size_t t, std::size_t j, const std::string& context) {
    FieldView field = files_[t]->Field(j);
    if (!Delivers(field.valueType)) {
      throw HostError(context + ": the driver does not deliver " + files_[t]->name() + "." + field.name +
                      " (a type it has no value form for)");
    }
    columns_.push_back({t, j, files_[t]->name() + "." + field.name, Latin1ToUtf8(field.description),
                        field.valueType, field.displayLength});
  };
  auto addAll = [this, &addColumn](std::size_t t) {
    for (std::size_t j = 0; j < files_[t]->fieldCount(); ++j) {
      if (Delivers(files_[t]->Field(j).valueType)) addColumn(t, j, "");
    }
  };
  if (spec.fields.empty()) {
    for (std::size_t t = 0; t < files_.size(); ++t) addAll(t);
  }
  for (const std::string& list : spec.fields) {
    for (const FieldRef& ref : ParseFieldList(list)) {
      if (ref.field == "*") {
        if (ref.table.empty()) {
          for (std::size_t t = 0; t < files_.size(); ++t) addAll(t);
        } else {
          addAll(TableIndex(files_, ref.table, "fields"));
        }
        continue;
      }
      auto [t, j] = Resolve(files_, ref, "fields");
      addColumn(t, j, "fields");
    }
  }
  if (columns_.empty()) throw HostError("the query delivers no field");

  for (const std::string& text : spec.conditions) {
    ConditionText condition = ParseCondition(text);
    auto [t, j] = Resolve(files_, condition.field, "\"" + text + "\"");
    plan_->conditions.push_back({t, j, condition});
  }
  for (const std::string& text : spec.links) {
    LinkText link = ParseLink(text);
    const std::string context = "link \"" + text + "\"";
    ResolvedLink resolved{TableIndex(files_, link.fromTable, context), TableIndex(files_, link.toTable, context), {},
                          link.joinType, text};
    if (resolved.from == resolved.to) throw HostError(context + ": a link joins two different tables");
    for (const auto& [from, to] : link.pairs) {
      resolved.pairs.emplace_back(FieldIndex(*files_[resolved.from], from, context),
                                  FieldIndex(*files_[resolved.to], to, context));
    }
    plan_->links.push_back(resolved);
  }

  if (spec.lookup) {
    plan_->linkInto.assign(files_.size(), nullptr);
    for (const ResolvedLink& link : plan_->links) {
      const std::string context = "--lookup, link \"" + link.text + "\"";
      if (link.joinType != kEqualJoin && link.joinType != kLeftOuterJoin) {
        throw HostError(context + ": lookups follow equal (=) and left outer (*=) links only");
      }
      if (link.pairs.size() != 1) throw HostError(context + ": a lookup goes by one field");
      if (link.to == 0) throw HostError(context + ": the first table is read, not looked up");
      if (plan_->linkInto[link.to] != nullptr) throw HostError(context + ": " + files_[link.to]->name() + " is linked twice");
      plan_->linkInto[link.to] = &link;
    }
    // Each linked table is looked up after the table its link comes from.
    std::vector<bool> placed(files_.size(), false);
    placed[0] = true;
    for (bool progress = true; progress;) {
      progress = false;
      for (std::size_t t = 1; t < files_.size(); ++t) {
        if (!placed[t] && plan_->linkInto[t] != nullptr && placed[plan_->linkInto[t]->from]) {
          placed[t] = true;
          plan_->lookupOrder.push_back(t);
          progress = true;
        }
      }
    }
    for (std::size_t t = 1; t < files_.size(); ++t) {
      if (!placed[t]) throw HostError("--lookup: no chain of links leads from " + files_[0]->name() + " to " + files_[t]->name());
    }
  }
}

ReportQuery::~ReportQuery() {
  // The data files close in query order: the last one releases the query.
  plan_.reset();
  for (auto& file : files_) file.reset();
}

namespace {

class QueryRunner {
 public:
  QueryRunner(const Connection& connection, const std::vector<std::unique_ptr<DataFile>>& files,
              ReportQuery::Plan& plan, const std::vector<OutputColumn>& columns, const QuerySpec& spec)
      : connection_(connection), api_(connection.api()), files_(files), plan_(plan), columns_(columns),
        limit_(spec.limit), lookup_(spec.lookup), stringForm_(spec.stringForm) {}

  std::size_t RunJoined(const RowFunction& row, const ProgressFunction& progress);
  std::size_t RunLookup(const RowFunction& row, const ProgressFunction& progress);
  void Mark();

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
  ReportQuery::Plan& plan_;
  const std::vector<OutputColumn>& columns_;
  std::size_t limit_;
  bool lookup_, stringForm_;
  std::size_t rows_ = 0;
};

void QueryRunner::Mark() {
  std::vector<std::set<std::size_t>> record1(files_.size());
  for (const OutputColumn& column : columns_) record1[column.table].insert(column.field);
  // A link's source fields travel in the source's record: the program ties
  // the target to them, a lookup hands them over.
  for (const ResolvedLink& link : plan_.links) {
    for (const auto& pair : link.pairs) record1[link.from].insert(pair.first);
  }
  // Every data file of a query delivers a field, else its part of the
  // program's record has no components: its link target fields, else its
  // first field the driver delivers.
  for (std::size_t t = 0; t < files_.size(); ++t) {
    if (!record1[t].empty()) continue;
    for (const ResolvedLink& link : plan_.links) {
      if (link.to == t) {
        for (const auto& pair : link.pairs) record1[t].insert(pair.second);
      }
    }
    for (std::size_t j = 0; j < files_[t]->fieldCount() && record1[t].empty(); ++j) {
      if (Delivers(files_[t]->Field(j).valueType)) record1[t].insert(j);
    }
  }
  plan_.marks.clear();
  for (std::size_t t = 0; t < files_.size(); ++t) {
    for (std::size_t field : record1[t]) {
      if (!Delivers(files_[t]->Field(field).valueType)) {
        throw HostError("the driver does not deliver " + files_[t]->name() + "." + files_[t]->Field(field).name);
      }
    }
    // Only the last data file of a query delivers the second record.
    std::set<std::size_t> record2;
    const bool lastOfQuery = lookup_ || t + 1 == files_.size();
    if (stringForm_ && lastOfQuery) {
      for (const OutputColumn& column : columns_) {
        if (column.table == t && column.valueType != r3::kValueMemo) record2.insert(column.field);
      }
    }
    plan_.marks.push_back(std::make_unique<RecordMarks>(*files_[t], record1[t], record2));
  }
}

void QueryRunner::Build(const std::vector<std::size_t>& tables, bool runNow, std::vector<r3::IndexChoice*> choices,
                        bool withLinks) {
  std::vector<r3::DataFileHandle*> handles;
  std::vector<r3::DataFileInfo*> infos;
  for (std::size_t t : tables) {
    handles.push_back(files_[t]->handle());
    infos.push_back(files_[t]->info());
  }
  choices.resize(tables.size(), nullptr);
  SelectionRecords selection;
  for (const ResolvedCondition& condition : plan_.conditions) {
    if (std::find(tables.begin(), tables.end(), condition.table) != tables.end()) {
      selection.Add(*files_[condition.table], condition.field, condition.text);
    }
  }
  std::vector<r3::SelectionCondition*> conditions = selection.Pointers();
  std::vector<r3::TableLink> linkRecords;
  if (withLinks) {
    for (const ResolvedLink& link : plan_.links) {
      r3::TableLink record{};
      record.from = files_[link.from]->info();
      record.to = files_[link.to]->info();
      for (std::size_t p = 0; p < link.pairs.size(); ++p) {
        record.fromFields[p] = static_cast<std::uint16_t>(link.pairs[p].first);
        record.toFields[p] = static_cast<std::uint16_t>(link.pairs[p].second);
      }
      record.pairCount = static_cast<std::uint16_t>(link.pairs.size());
      record.joinType = link.joinType;
      linkRecords.push_back(record);
    }
  }
  std::vector<r3::TableLink*> links;
  for (r3::TableLink& record : linkRecords) links.push_back(&record);
  char errorText[r3::kErrorTextSize + 1] = "";
  std::int32_t result = api_.SQLBuildAndExecSQLQueryVer20(
      connection_.handle(), 0, handles.data(), infos.data(), 0, 0, 0, choices.data(),
      static_cast<std::int32_t>(handles.size()), conditions.data(), static_cast<std::int32_t>(conditions.size()),
      links.data(), static_cast<std::int32_t>(links.size()), runNow ? 1 : 0, 0, 0, nullptr, errorText);
  Check(runNow ? "query" : "query kept for lookups", result, errorText);
}

bool QueryRunner::Read(std::size_t t, TableRecord& record) {
  record.Clear();
  std::uint16_t recordRead = 0;
  std::uint32_t reserved = 0;
  char errorText[r3::kErrorTextSize + 1] = "";
  std::int32_t result = api_.SQLReadNextRecurringRecord(connection_.handle(), files_[t]->handle(), record.buffer1.data(),
                                                        record.nulls1.data(), record.buffer2.data(),
                                                        record.nulls2.data(), &recordRead, &reserved, errorText);
  Check(("reading " + files_[t]->name()).c_str(), result, errorText);
  return recordRead != 0;
}

std::uint32_t QueryRunner::RecordCount(std::size_t t) {
  if (!connection_.driver().answers().countsRecords) return 0;
  std::uint32_t count = 0;
  api_.SQLNRecurringRecordsToRead(files_[t]->handle(), &count, 0);
  return count;
}

std::string QueryRunner::MemoText(std::size_t t, const unsigned char* reference) {
  r3::MemoRef ref{};
  std::memcpy(&ref, reference, sizeof ref);
  char* text = nullptr;
  std::int32_t result = api_.SQLFetchPersistentMemoField(files_[t]->handle(), &ref, &text, 0);
  std::string value = text != nullptr ? std::string(text, strnlen(text, ref.byteCount)) : "";
  api_.SQLFreePersistentMemoField(0, &text, 0);
  Check(("long text of " + files_[t]->name()).c_str(), result);
  return Latin1ToUtf8(value);
}

Cell QueryRunner::CellOf(const OutputColumn& column, const TableRecord* record) {
  if (record == nullptr) return Cell{};
  const RecordMarks& marks = *plan_.marks[column.table];
  if (marks.InRecord2(column.field)) return marks.StringForm(*record, column.field);
  if (column.valueType != r3::kValueMemo) return marks.Value(*record, column.field);
  Cell cell;
  if (marks.IsNull(*record, column.field)) return cell;
  cell.null = false;
  cell.longText = true;
  cell.text = MemoText(column.table, marks.ValueBytes(*record, column.field));
  return cell;
}

void QueryRunner::Emit(const Combination& combination, const RowFunction& row) {
  std::vector<Cell> cells;
  cells.reserve(columns_.size());
  for (const OutputColumn& column : columns_) cells.push_back(CellOf(column, combination[column.table]));
  ++rows_;
  row(cells);
}

std::size_t QueryRunner::RunJoined(const RowFunction& row, const ProgressFunction& progress) {
  std::vector<std::size_t> all;
  for (std::size_t t = 0; t < files_.size(); ++t) all.push_back(t);
  Build(all, true, {}, true);
  const std::size_t total = RecordCount(0);
  std::vector<TableRecord> records;
  for (const auto& marks : plan_.marks) records.push_back(marks->NewRecord());
  Combination combination(files_.size());
  std::size_t read = 0;
  while (!Done() && Read(0, records[0])) {
    // Only the read on the first data file moves on to the next record.
    for (std::size_t t = 1; t < files_.size(); ++t) {
      if (!Read(t, records[t])) throw HostError("the driver delivered no record of " + files_[t]->name() + " for a row");
    }
    for (std::size_t t = 0; t < files_.size(); ++t) combination[t] = &records[t];
    Emit(combination, row);
    if (progress) progress(++read, total);
  }
  return rows_;
}

std::vector<TableRecord> QueryRunner::LookUp(std::size_t t, const TableRecord& parent) {
  const ResolvedLink& link = *plan_.linkInto[t];
  std::vector<TableRecord> matches;
  const RecordMarks& parentMarks = *plan_.marks[link.from];
  const std::size_t fromField = link.pairs[0].first;
  if (parentMarks.IsNull(parent, fromField)) return matches;
  const unsigned char* value = parentMarks.ValueBytes(parent, fromField);
  const std::uint16_t valueType = files_[link.from]->Field(fromField).valueType;
  TableRecord record = plan_.marks[t]->NewRecord();
  // The value changes with every parent record: the driver runs the kept
  // query again for it, then hands over one match per call.
  std::int32_t changed = 1;
  for (;;) {
    record.Clear();
    std::uint16_t recordRead = 0;
    char errorText[r3::kErrorTextSize + 1] = "";
    std::int32_t result = api_.SQLLookupMatchingRecurringRecord(
        connection_.handle(), files_[t]->handle(), value, 0, valueType, changed, record.buffer1.data(),
        record.nulls1.data(), record.buffer2.data(), record.nulls2.data(), &recordRead, errorText);
    Check(("lookup in " + files_[t]->name()).c_str(), result, errorText);
    if (recordRead == 0) break;
    matches.push_back(record);
    changed = 0;
  }
  return matches;
}

void QueryRunner::Walk(std::size_t k, Combination& combination, const RowFunction& row) {
  if (Done()) return;
  if (k == plan_.lookupOrder.size()) {
    Emit(combination, row);
    return;
  }
  const std::size_t t = plan_.lookupOrder[k];
  const ResolvedLink& link = *plan_.linkInto[t];
  const TableRecord* parent = combination[link.from];
  std::vector<TableRecord> matches;
  if (parent != nullptr) matches = LookUp(t, *parent);
  if (matches.empty()) {
    if (link.joinType != kLeftOuterJoin) return;
    combination[t] = nullptr;
    Walk(k + 1, combination, row);
    return;
  }
  for (const TableRecord& match : matches) {
    combination[t] = &match;
    Walk(k + 1, combination, row);
    if (Done()) break;
  }
  combination[t] = nullptr;
}

std::size_t QueryRunner::RunLookup(const RowFunction& row, const ProgressFunction& progress) {
  if (!connection_.driver().answers().fetchesIndexInfo) throw HostError("--lookup: the driver offers no indexes");
  Build({0}, true, {}, false);
  for (std::size_t t : plan_.lookupOrder) {
    const ResolvedLink& link = *plan_.linkInto[t];
    IndexListView indexes(*files_[t]);
    const int index = indexes.IndexOnField(link.pairs[0].second);
    if (index < 0) {
      throw HostError("--lookup: the driver offers no index on " + files_[t]->name() + "." +
                      files_[t]->Field(link.pairs[0].second).name);
    }
    r3::IndexChoice choice{};
    choice.indexCount = indexes.list()->count;
    choice.indexes = indexes.list()->indexes;
    choice.defaultIndex = static_cast<std::uint16_t>(index);
    choice.useChosen = 1;
    choice.chosenIndex = static_cast<std::uint16_t>(index);
    Build({t}, false, {&choice}, false);
  }
  const std::size_t total = RecordCount(0);
  TableRecord primary = plan_.marks[0]->NewRecord();
  Combination combination(files_.size(), nullptr);
  std::size_t read = 0;
  while (!Done() && Read(0, primary)) {
    combination.assign(files_.size(), nullptr);
    combination[0] = &primary;
    Walk(0, combination, row);
    if (progress) progress(++read, total);
  }
  return rows_;
}

}  // namespace

std::size_t ReportQuery::Run(const RowFunction& row, const ProgressFunction& progress) {
  QueryRunner runner(connection_, files_, *plan_, columns_, spec_);
  runner.Mark();
  std::size_t rows = spec_.lookup ? runner.RunLookup(row, progress) : runner.RunJoined(row, progress);
  // Reading is over for every data file; the records stay until the close.
  for (const auto& file : files_) {
    connection_.api().SQLTermDataFileForReading(reinterpret_cast<r3::R3Unused>(file->handle()), 0);
  }
  return rows;
}

}  // namespace host
