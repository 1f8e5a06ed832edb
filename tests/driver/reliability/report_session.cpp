#include "report_session.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace r3test {

bool ReportSession::Check(int result, const char* errorText) {
  if (result_ == 0 && result != 0) {
    result_ = result;
    if (errorText != nullptr) errorText_ = errorText;
  }
  return result_ == 0;
}

int ReportSession::Open(const char* name) {
  if (!Ok()) return -1;
  char buffer[128];
  std::snprintf(buffer, sizeof buffer, "%s", name);
  std::uint16_t recognised = 0;
  r3::DataFileHandle* handle = nullptr;
  char errorText[255] = "";
  if (!Check(SQLOpenDataFileIfRecognizedVer19(connection_, 0, buffer, 0, 0, &recognised, &handle, errorText),
             errorText)) {
    return -1;
  }
  r3::DataFileInfo* info = nullptr;
  const int fetched = SQLFetchDataFileInfo(handle, 0, &info, 0);
  handles_.push_back(handle);
  infos_.push_back(info);
  buffers_.emplace_back();
  if (!Check(fetched)) return -1;
  return static_cast<int>(handles_.size()) - 1;
}

void ReportSession::Describe(int t) {
  if (!Ok()) return;
  const r3::DataFileInfo* info = Info(t);
  std::string line = info->tableName != nullptr ? info->tableName : "(no name)";
  for (int j = 0; j < info->fieldCount; ++j) {
    const r3::FieldInfo& f = info->fields[j];
    char text[160];
    std::snprintf(text, sizeof text, " %s/%u/%u/%u", f.name != nullptr ? f.name : "(null)", f.valueType,
                  f.valueSize, f.displayLength);
    line += text;
  }
  Note(line);
  r3::IndexList* list = nullptr;
  // A failed request hands out the list built so far, to be freed as well.
  if (!Check(SQLFetchDataFileIndexInfo(0, Info(t), &list, 0))) {
    SQLFreeDataFileIndexInfo(&list, 0);
    return;
  }
  line = "indexes";
  for (int i = 0; list != nullptr && i < list->count; ++i) {
    line += " [";
    for (int k = 0; k < list->indexes[i].keyCount; ++k) line += std::to_string(list->indexes[i].keyFields[k]) + ",";
    line += "]";
  }
  Note(line);
  Check(SQLFreeDataFileIndexInfo(&list, 0));
}

int ReportSession::FieldIndex(int t, const char* field) const {
  const r3::DataFileInfo* info = Info(t);
  for (int j = 0; j < info->fieldCount; ++j) {
    if (std::strcmp(info->fields[j].name, field) == 0) return j;
  }
  return -1;
}

void ReportSession::Use(int t, int record, std::vector<const char*> fields) {
  if (!Ok()) return;
  Buffers& b = buffers_[static_cast<std::size_t>(t)];
  std::vector<int>& used = record == 1 ? b.used1 : b.used2;
  for (const char* name : fields) {
    const int j = FieldIndex(t, name);
    if (j < 0) {
      Check(-1, name);
      return;
    }
    used.push_back(j);
  }
  std::sort(used.begin(), used.end());
  std::uint16_t offset = 0;
  for (int j : used) {
    r3::FieldInfo& field = Info(t)->fields[j];
    if (record == 1) {
      field.usedInRecord1 = 1;
      field.offsetInRecord1 = offset;
      offset = static_cast<std::uint16_t>(offset + field.valueSize);
    } else {
      field.usedInRecord2 = 1;
      field.offsetInRecord2 = offset;
      offset = static_cast<std::uint16_t>(offset + field.displayLength + 1);
    }
  }
  if (record == 1) {
    Info(t)->record1FieldCount = static_cast<std::uint16_t>(used.size());
    b.record1.assign(offset, 0);
    b.nulls1.assign(used.size(), 0);
  } else {
    Info(t)->record2FieldCount = static_cast<std::uint16_t>(used.size());
    b.record2.assign(offset, 0);
    b.nulls2.assign(used.size(), 0);
  }
}

r3::TableLink ReportSession::Link(int from, int to, std::vector<std::pair<const char*, const char*>> pairs,
                                  std::uint16_t joinType) {
  r3::TableLink link;
  std::memset(&link, 0, sizeof link);
  if (!Ok()) return link;
  link.from = Info(from);
  link.to = Info(to);
  for (std::size_t p = 0; p < pairs.size(); ++p) {
    link.fromFields[p] = static_cast<std::uint16_t>(FieldIndex(from, pairs[p].first));
    link.toFields[p] = static_cast<std::uint16_t>(FieldIndex(to, pairs[p].second));
  }
  link.pairCount = static_cast<std::uint16_t>(pairs.size());
  link.joinType = joinType;
  return link;
}

void ReportSession::Run(std::vector<r3::TableLink*> links, std::vector<r3::SelectionCondition*> conditions,
                        int runNow, std::vector<r3::IndexChoice*> choices) {
  if (!Ok()) return;
  char errorText[255] = "";
  Check(SQLBuildAndExecSQLQueryVer20(connection_, 0, handles_.data(), infos_.data(), 0, 0, 0,
                                     choices.empty() ? nullptr : choices.data(),
                                     static_cast<std::int32_t>(handles_.size()), conditions.data(),
                                     static_cast<std::int32_t>(conditions.size()), links.data(),
                                     static_cast<std::int32_t>(links.size()), runNow, 0, 0, nullptr, errorText),
        errorText);
}

void ReportSession::NoteRecord(int t, bool memos) {
  const Buffers& b = buffers_[static_cast<std::size_t>(t)];
  std::string line = std::to_string(t) + ":";
  for (int record = 1; record <= 2; ++record) {
    const std::vector<int>& used = record == 1 ? b.used1 : b.used2;
    for (std::size_t i = 0; i < used.size(); ++i) {
      const r3::FieldInfo& field = Info(t)->fields[used[i]];
      const std::uint16_t nullFlag = record == 1 ? b.nulls1[i] : b.nulls2[i];
      if (nullFlag != 0) {
        line += " null" + std::to_string(nullFlag);
        continue;
      }
      const unsigned char* at =
          record == 1 ? b.record1.data() + field.offsetInRecord1 : b.record2.data() + field.offsetInRecord2;
      const std::size_t size = record == 1 ? field.valueSize : field.displayLength + 1u;
      if (record == 1 && field.valueType == 13) {
        r3::MemoRef ref;
        std::memcpy(&ref, at, sizeof ref);
        line += " memo" + std::to_string(ref.column) + "/" + std::to_string(ref.byteCount);
        if (memos) {
          char* text = nullptr;
          if (!Check(SQLFetchPersistentMemoField(Handle(t), &ref, &text, 0))) return;
          line += "=" + std::string(text != nullptr ? text : "(null)");
          SQLFreePersistentMemoField(0, &text, 0);
        }
        continue;
      }
      line += " ";
      const std::uint16_t type = record == 1 ? field.valueType : field.altType;
      if (type == 11) {
        const void* end = std::memchr(at, '\0', size);
        line += end == nullptr ? std::string("(no NUL)") : "'" + std::string(reinterpret_cast<const char*>(at)) + "'";
        continue;
      }
      static const char kHex[] = "0123456789abcdef";
      for (std::size_t k = 0; k < size; ++k) {
        line += kHex[at[k] >> 4];
        line += kHex[at[k] & 15];
      }
    }
  }
  Note(line);
}

void ReportSession::ReadAll(int t, std::vector<int> later, bool memos) {
  for (int rows = 0; Ok() && rows < 100000; ++rows) {
    std::vector<int> order = {t};
    order.insert(order.end(), later.begin(), later.end());
    for (int u : order) {
      Buffers& b = buffers_[static_cast<std::size_t>(u)];
      std::fill(b.record1.begin(), b.record1.end(), 0);
      std::fill(b.record2.begin(), b.record2.end(), 0);
      std::uint16_t recordRead = 0;
      std::uint32_t reserved = 0;
      char errorText[255] = "";
      if (!Check(SQLReadNextRecurringRecord(connection_, Handle(u), b.record1.data(), b.nulls1.data(),
                                            b.record2.data(), b.nulls2.data(), &recordRead, &reserved, errorText),
                 errorText)) {
        return;
      }
      if (recordRead == 0) {
        if (u == t) Note("end");
        if (u == t) return;
        Note("later file without a record");
        continue;
      }
      NoteRecord(u, memos);
    }
  }
}

void ReportSession::LookUp(int t, const char* value) {
  Note(std::string("lookup ") + value);
  Buffers& b = buffers_[static_cast<std::size_t>(t)];
  for (int changed = 1; Ok(); changed = 0) {
    std::uint16_t recordRead = 0;
    char errorText[255] = "";
    if (!Check(SQLLookupMatchingRecurringRecord(connection_, Handle(t), value, 0, 11, changed, b.record1.data(),
                                                b.nulls1.data(), b.record2.data(), b.nulls2.data(), &recordRead,
                                                errorText),
               errorText)) {
      return;
    }
    if (recordRead == 0) return;
    NoteRecord(t, false);
  }
}

void ReportSession::Release() {
  for (r3::DataFileInfo*& info : infos_) SQLFreeDataFileInfo(&info, 0);
  for (r3::DataFileHandle*& handle : handles_) SQLCloseDataFile(0, &handle, 0);
  infos_.clear();
  handles_.clear();
  buffers_.clear();
}

TextCondition::TextCondition(const char* table, const char* field,
                             std::vector<std::pair<const char*, const char*>> bounds) {
  values.reserve(bounds.size() * 2);
  for (const auto& b : bounds) {
    const char* low = b.first != nullptr ? values.emplace_back(b.first).c_str() : nullptr;
    const char* high = b.second != nullptr ? values.emplace_back(b.second).c_str() : nullptr;
    ranges.push_back({low, 1, high, 1});
  }
  record = {table, field, 11, 0, 1, static_cast<std::uint16_t>(ranges.size()), ranges.data()};
}

}  // namespace r3test
