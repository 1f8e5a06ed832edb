#include "differential_exports.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <deque>

#include "interface/data_file_records.h"
#include "interface/index_records.h"
#include "interface/memo_ref.h"
#include "interface/query_records.h"

namespace r3test::differential {
namespace {

// The report engine's side of one data file: its handle and information,
// the two record buffers with their null flags, and which fields go where.
struct DataFile {
  r3::DataFileHandle* handle = nullptr;
  r3::DataFileInfo* info = nullptr;
  std::vector<unsigned char> record1, record2;
  std::vector<std::uint16_t> nulls1, nulls2;
  std::vector<int> used1, used2;  // field indexes, in field order
};

class ReportRun {
 public:
  ReportRun(r3::SapConnection* connection, const Catalog& catalog, const Query& query, Mode mode)
      : connection_(connection), catalog_(catalog), query_(query), mode_(mode), files_(query.tables.size()) {}
  ~ReportRun() {
    for (DataFile& file : files_) {
      SQLFreeDataFileInfo(&file.info, 0);
      SQLCloseDataFile(0, &file.handle, 0);
    }
  }
  ReportRun(const ReportRun&) = delete;
  ReportRun& operator=(const ReportRun&) = delete;

  Delivery Run() {
    if (Open() && BuildRecords()) {
      if (mode_ == Mode::AtOnce) {
        ReadAtOnce();
      } else {
        ReadByLookups();
      }
    }
    return std::move(delivery_);
  }

 private:
  bool Ok() const { return delivery_.result == 0 && delivery_.problem.empty(); }

  bool Check(int result, const char* step, const char* errorText = "") {
    if (Ok() && result != 0) {
      delivery_.result = result;
      delivery_.step = step;
      delivery_.errorText = errorText;
    }
    return Ok();
  }

  void Problem(const std::string& text) {
    if (Ok()) delivery_.problem = text;
  }

  int FieldIndex(int t, const std::string& name) {
    const r3::DataFileInfo& info = *files_[static_cast<std::size_t>(t)].info;
    for (int j = 0; j < info.fieldCount; ++j) {
      if (name == info.fields[j].name) return j;
    }
    Problem("the field information of " + query_.tables[static_cast<std::size_t>(t)].name + " has no field " + name);
    return 0;
  }

  bool Open() {
    for (std::size_t t = 0; t < files_.size(); ++t) {
      DataFile& file = files_[t];
      char name[128];
      std::snprintf(name, sizeof name, "%s", query_.tables[t].name.c_str());
      std::uint16_t recognised = 0;
      char errorText[255] = "";
      if (!Check(SQLOpenDataFileIfRecognizedVer19(connection_, 0, name, 0, 0, &recognised, &file.handle, errorText),
                 "SQLOpenDataFileIfRecognizedVer19", errorText) ||
          !Check(SQLFetchDataFileInfo(file.handle, 0, &file.info, 0), "SQLFetchDataFileInfo")) {
        return false;
      }
      Mark(static_cast<int>(t), 1, query_.tables[t].record1);
      Mark(static_cast<int>(t), 2, query_.tables[t].record2);
    }
    return Ok();
  }

  // Marks the fields of one record buffer, at offsets one after the other.
  void Mark(int t, int record, const std::vector<std::string>& names) {
    DataFile& file = files_[static_cast<std::size_t>(t)];
    std::vector<int>& used = record == 1 ? file.used1 : file.used2;
    for (const std::string& name : names) used.push_back(FieldIndex(t, name));
    std::sort(used.begin(), used.end());
    std::size_t offset = 0;
    for (int j : used) {
      r3::FieldInfo& field = file.info->fields[j];
      if (record == 1) {
        field.usedInRecord1 = 1;
        field.offsetInRecord1 = static_cast<std::uint16_t>(offset);
        offset += field.valueSize;
      } else {
        field.usedInRecord2 = 1;
        field.offsetInRecord2 = static_cast<std::uint16_t>(offset);
        offset += field.displayLength + 1u;
      }
    }
    if (record == 1) {
      file.info->record1FieldCount = static_cast<std::uint16_t>(used.size());
      file.record1.assign(offset, 0);
      file.nulls1.assign(used.size(), 0);
    } else {
      file.info->record2FieldCount = static_cast<std::uint16_t>(used.size());
      file.record2.assign(offset, 0);
      file.nulls2.assign(used.size(), 0);
    }
  }

  bool BuildRecords() {
    ranges_.resize(query_.conditions.size());
    for (std::size_t i = 0; i < query_.conditions.size(); ++i) {
      for (const Range& range : query_.conditions[i].ranges) {
        r3::ValueRange record{};
        if (range.low) record.low = Keep(*range.low);
        record.lowInclusive = range.lowInclusive ? 1 : 0;
        if (range.high) record.high = Keep(*range.high);
        record.highInclusive = range.highInclusive ? 1 : 0;
        ranges_[i].push_back(record);
      }
    }
    for (std::size_t i = 0; i < query_.conditions.size(); ++i) {
      const Condition& c = query_.conditions[i];
      const char* table = Name(query_.tables[static_cast<std::size_t>(c.table)].name, c.lowerCaseNames);
      conditions_.push_back({table, Name(c.field, c.lowerCaseNames), c.valueType, 0,
                             static_cast<std::int16_t>(c.include ? 1 : 0),
                             static_cast<std::uint16_t>(ranges_[i].size()), ranges_[i].data()});
    }
    for (const Link& link : query_.links) {
      r3::TableLink record;
      std::memset(&record, 0, sizeof record);
      record.from = files_[static_cast<std::size_t>(link.from)].info;
      record.to = files_[static_cast<std::size_t>(link.to)].info;
      for (std::size_t p = 0; p < link.pairs.size(); ++p) {
        record.fromFields[p] = static_cast<std::uint16_t>(FieldIndex(link.from, link.pairs[p].first));
        record.toFields[p] = static_cast<std::uint16_t>(FieldIndex(link.to, link.pairs[p].second));
      }
      record.pairCount = static_cast<std::uint16_t>(link.pairs.size());
      record.joinType = link.joinType;
      links_.push_back(record);
    }
    return Ok();
  }

  const void* Keep(const UserValue& value) { return values_.emplace_back(value.Bytes()).data(); }

  const char* Name(const std::string& name, bool lowerCase) {
    std::string& kept = names_.emplace_back(name);
    if (lowerCase) {
      for (char& c : kept) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return kept.c_str();
  }

  // The query export on some of the data files, with the conditions of
  // those data files and the links among them.
  bool RunQuery(const std::vector<int>& tables, int runNow, r3::IndexChoice* choice = nullptr) {
    std::vector<r3::DataFileHandle*> handles;
    std::vector<r3::DataFileInfo*> infos;
    for (int t : tables) {
      handles.push_back(files_[static_cast<std::size_t>(t)].handle);
      infos.push_back(files_[static_cast<std::size_t>(t)].info);
    }
    auto inQuery = [&tables](int t) { return std::find(tables.begin(), tables.end(), t) != tables.end(); };
    std::vector<r3::SelectionCondition*> conditions;
    for (std::size_t i = 0; i < conditions_.size(); ++i) {
      if (inQuery(query_.conditions[i].table)) conditions.push_back(&conditions_[i]);
    }
    std::vector<r3::TableLink*> links;
    for (std::size_t i = 0; i < links_.size(); ++i) {
      if (inQuery(query_.links[i].from) && inQuery(query_.links[i].to)) links.push_back(&links_[i]);
    }
    r3::IndexChoice* choices[] = {choice};
    char errorText[255] = "";
    return Check(SQLBuildAndExecSQLQueryVer20(connection_, 0, handles.data(), infos.data(), 0, 0, 0,
                                              choice != nullptr ? choices : nullptr,
                                              static_cast<std::int32_t>(handles.size()), conditions.data(),
                                              static_cast<std::int32_t>(conditions.size()), links.data(),
                                              static_cast<std::int32_t>(links.size()), runNow, 0, 0, nullptr,
                                              errorText),
                 "SQLBuildAndExecSQLQueryVer20", errorText);
  }

  void Fill(DataFile& file) {
    std::fill(file.record1.begin(), file.record1.end(), 0xA5);
    std::fill(file.record2.begin(), file.record2.end(), 0xA5);
    std::fill(file.nulls1.begin(), file.nulls1.end(), 0x5A5A);
    std::fill(file.nulls2.begin(), file.nulls2.end(), 0x5A5A);
  }

  // One read of data file t; false at the end or on a failure.
  bool Read(int t) {
    DataFile& file = files_[static_cast<std::size_t>(t)];
    Fill(file);
    std::uint16_t recordRead = 0x7777;
    std::uint32_t reserved = 0;
    char errorText[255] = "";
    if (!Check(SQLReadNextRecurringRecord(connection_, file.handle, file.record1.data(), file.nulls1.data(),
                                          file.record2.data(), file.nulls2.data(), &recordRead, &reserved, errorText),
               "SQLReadNextRecurringRecord", errorText)) {
      return false;
    }
    if (recordRead > 1) Problem("record read is " + std::to_string(recordRead));
    return recordRead == 1;
  }

  // One lookup call on data file t; false when no further record came.
  bool LookUp(int t, const void* value, std::uint16_t valueType, bool changed) {
    DataFile& file = files_[static_cast<std::size_t>(t)];
    Fill(file);
    std::uint16_t recordRead = 0x7777;
    char errorText[255] = "";
    if (!Check(SQLLookupMatchingRecurringRecord(connection_, file.handle, value, 0, valueType, changed ? 1 : 0,
                                                file.record1.data(), file.nulls1.data(), file.record2.data(),
                                                file.nulls2.data(), &recordRead, errorText),
               "SQLLookupMatchingRecurringRecord", errorText)) {
      return false;
    }
    if (recordRead > 1) Problem("record read is " + std::to_string(recordRead));
    return recordRead == 1;
  }

  std::uint32_t RecordCount(int t) {
    std::uint32_t count = 0xFFFFFFFF;
    Check(SQLNRecurringRecordsToRead(files_[static_cast<std::size_t>(t)].handle, &count, 0), "SQLNRecurringRecordsToRead");
    return count;
  }

  std::string MemoText(int t, const unsigned char* at) {
    r3::MemoRef ref;
    std::memcpy(&ref, at, sizeof ref);
    char* text = nullptr;
    if (!Check(SQLFetchPersistentMemoField(files_[static_cast<std::size_t>(t)].handle, &ref, &text, 0),
               "SQLFetchPersistentMemoField")) {
      return "";
    }
    std::string value = text != nullptr ? text : "(no memo text)";
    SQLFreePersistentMemoField(0, &text, 0);
    return value;
  }

  std::string Shown(int t, const r3::FieldInfo& field, int record, std::size_t i) {
    DataFile& file = files_[static_cast<std::size_t>(t)];
    const std::uint16_t nullFlag = record == 1 ? file.nulls1[i] : file.nulls2[i];
    if (nullFlag == 1) return "null";
    if (nullFlag != 0) return "(null flag " + std::to_string(nullFlag) + ")";
    const unsigned char* at =
        record == 1 ? file.record1.data() + field.offsetInRecord1 : file.record2.data() + field.offsetInRecord2;
    const std::uint16_t type = record == 1 ? field.valueType : field.altType;
    switch (type) {
      case 2: {
        std::int16_t v;
        std::memcpy(&v, at, sizeof v);
        return std::to_string(v);
      }
      case 4: case 9: case 10: {
        std::int32_t v;
        std::memcpy(&v, at, sizeof v);
        return std::to_string(v);
      }
      case 6: case 7: {
        double v;
        std::memcpy(&v, at, sizeof v);
        return ExactNumber(v);
      }
      case 11: {
        const std::size_t room = record == 1 ? field.valueSize : field.displayLength + 1u;
        if (std::memchr(at, '\0', room) == nullptr) return "(no NUL)";
        const std::string text(reinterpret_cast<const char*>(at));
        const CatalogField& own = catalog_.Table(query_.tables[static_cast<std::size_t>(t)].name).Field(field.name);
        if (record == 2 && own.inttype == 'F') {
          char* end = nullptr;
          const double v = std::strtod(text.c_str(), &end);
          return end != text.c_str() && *end == '\0' ? ExactNumber(v) : "(no number: " + text + ")";
        }
        return text;
      }
      case 13: return MemoText(t, at);
      default: return "(type " + std::to_string(type) + ")";
    }
  }

  // The values data file t delivered in its last read, as DeliveredColumns
  // orders them.
  Row Render(int t, bool withRecord2) {
    DataFile& file = files_[static_cast<std::size_t>(t)];
    Row row;
    for (std::size_t i = 0; i < file.used1.size(); ++i) row.push_back(Shown(t, file.info->fields[file.used1[i]], 1, i));
    if (withRecord2) {
      for (std::size_t i = 0; i < file.used2.size(); ++i) row.push_back(Shown(t, file.info->fields[file.used2[i]], 2, i));
    }
    return row;
  }

  static Row Joined(const std::vector<Row>& parts) {
    Row row;
    for (const Row& part : parts) row.insert(row.end(), part.begin(), part.end());
    return row;
  }

  void ReadAtOnce() {
    ReadAtOnceOnce();
    if (!query_.runTwice || !Ok()) return;
    Rows first = std::move(delivery_.rows);
    delivery_.rows.clear();
    ReadAtOnceOnce();
    // The rows come in no defined order, in each run.
    Rows second = delivery_.rows;
    std::sort(first.begin(), first.end());
    std::sort(second.begin(), second.end());
    if (Ok() && second != first) Problem("the second run of the report delivered other records than the first");
  }

  void ReadAtOnceOnce() {
    std::vector<int> all;
    for (std::size_t t = 0; t < files_.size(); ++t) all.push_back(static_cast<int>(t));
    if (!RunQuery(all, 1)) return;
    const int last = static_cast<int>(files_.size()) - 1;
    std::vector<Row> parts(files_.size());
    while (Ok() && Read(0)) {
      parts[0] = Render(0, last == 0);
      for (int t : query_.readOrder) {
        if (!Read(t)) {
          Problem("data file " + std::to_string(t) + " gave no record where the first one did");
          return;
        }
        parts[static_cast<std::size_t>(t)] = Render(t, t == last);
      }
      delivery_.rows.push_back(Joined(parts));
    }
    if (!Ok()) return;
    const std::uint32_t count = RecordCount(0);
    if (Ok() && count != delivery_.rows.size()) {
      Problem("the record count is " + std::to_string(count) + " for " + std::to_string(delivery_.rows.size()) +
              " records read");
    }
  }

  // Keeps the query of data file t alone for lookups by the field: on the
  // index whose first key it is, as the report engine chooses it.
  bool KeepForLookups(int t, const std::string& field) {
    r3::IndexList* list = nullptr;
    DataFile& file = files_[static_cast<std::size_t>(t)];
    if (!Check(SQLFetchDataFileIndexInfo(0, file.info, &list, 0), "SQLFetchDataFileIndexInfo")) {
      SQLFreeDataFileIndexInfo(&list, 0);
      return false;
    }
    const int j = FieldIndex(t, field);
    int chosen = -1;
    for (int i = 0; list != nullptr && i < list->count; ++i) {
      if (list->indexes[i].keyCount > 0 && list->indexes[i].keyFields[0] == j) chosen = i;
    }
    if (chosen < 0) {
      Problem("no index of " + query_.tables[static_cast<std::size_t>(t)].name + " starts with " + field);
    } else {
      r3::IndexChoice choice{list->count, list->indexes, static_cast<std::uint16_t>(chosen), 0, 0};
      RunQuery({t}, 0, &choice);
    }
    SQLFreeDataFileIndexInfo(&list, 0);
    return Ok();
  }

  const Link& LinkInto(int t) const {
    for (const Link& link : query_.links) {
      if (link.to == t) return link;
    }
    return query_.links.front();  // LookupsPossible has made sure there is one
  }

  const std::pair<std::string, std::string>& LookupPair(const Link& link) const {
    const CatalogTable& target = catalog_.Table(query_.tables[static_cast<std::size_t>(link.to)].name);
    for (const auto& pair : link.pairs) {
      if (!(target.client && pair.second == target.fields.front().name)) return pair;
    }
    return link.pairs.front();
  }

  // The rows of data files t and after for the current records of the ones
  // before.
  void Descend(std::size_t t, std::vector<Row>& parts) {
    if (t == files_.size()) {
      delivery_.rows.push_back(Joined(parts));
      return;
    }
    const int target = static_cast<int>(t);
    const Link& link = LinkInto(target);
    const auto& pair = LookupPair(link);
    const DataFile& source = files_[static_cast<std::size_t>(link.from)];
    const r3::FieldInfo& from = source.info->fields[FieldIndex(link.from, pair.first)];
    const void* value = source.record1.data() + from.offsetInRecord1;
    std::uint32_t matches = 0;
    for (bool changed = true; Ok() && LookUp(target, value, from.valueType, changed); changed = false) {
      ++matches;
      parts[t] = Render(target, true);
      Descend(t + 1, parts);
    }
    if (!Ok()) return;
    const std::uint32_t count = RecordCount(target);
    if (Ok() && count != matches) {
      Problem("the record count of a lookup on " + query_.tables[t].name + " is " + std::to_string(count) + " for " +
              std::to_string(matches) + " records read");
      return;
    }
    if (matches == 0 && link.joinType == 4) {
      parts[t] = InitialRow(catalog_, query_, target);
      Descend(t + 1, parts);
    }
  }

  void ReadByLookups() {
    if (!RunQuery({0}, 1)) return;
    for (std::size_t t = 1; t < files_.size(); ++t) {
      if (!KeepForLookups(static_cast<int>(t), LookupPair(LinkInto(static_cast<int>(t))).second)) return;
    }
    std::vector<Row> parts(files_.size());
    while (Ok() && Read(0)) {
      parts[0] = Render(0, true);
      Descend(1, parts);
    }
  }

  r3::SapConnection* connection_;
  const Catalog& catalog_;
  const Query& query_;
  Mode mode_;
  std::vector<DataFile> files_;
  std::deque<std::vector<unsigned char>> values_;
  std::deque<std::string> names_;
  std::vector<std::vector<r3::ValueRange>> ranges_;
  std::vector<r3::SelectionCondition> conditions_;
  std::vector<r3::TableLink> links_;
  Delivery delivery_;
};

}  // namespace

Delivery RunThroughExports(r3::SapConnection* connection, const Catalog& catalog, const Query& query, Mode mode) {
  ReportRun run(connection, catalog, query, mode);
  return run.Run();
}

}  // namespace r3test::differential
