#include "query_runner.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "driver_error.h"
#include "selection_records.h"
#include "text_encoding.h"

namespace host {

void QueryRunner::Mark() {
  std::vector<std::set<std::size_t>> record1(files_.size());
  for (const OutputColumn& column : columns_) record1[column.table].insert(column.field);
  // A link's source fields travel in the source's record: the program ties
  // the target to them, a lookup hands them over.
  for (const ResolvedLink& link : plan_.links) {
    for (const auto& pair : link.pairs) record1[link.from].insert(pair.first);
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

}  // namespace host
