#include "report_session.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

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
  std::string errorText;
  const int opened = files_.Open(name, &errorText);
  if (!Check(opened, errorText.c_str())) return -1;
  return files_.Count() - 1;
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

void ReportSession::Use(int t, int record, const std::vector<const char*>& fields) {
  if (Ok()) files_.Use(t, record, fields);
}

r3::TableLink ReportSession::Link(int from, int to, const FieldPairs& pairs, std::uint16_t joinType) {
  if (!Ok()) return r3::TableLink{};
  return files_.Link(from, to, pairs, joinType);
}

void ReportSession::Run(std::vector<r3::TableLink*> links, std::vector<r3::SelectionCondition*> conditions,
                        int runNow, std::vector<r3::IndexChoice*> choices) {
  if (!Ok()) return;
  char errorText[255] = "";
  Check(files_.Run(files_.All(), {std::move(links), std::move(conditions), runNow, std::move(choices)}, errorText),
        errorText);
}

void ReportSession::NoteRecord(int t, bool memos) {
  const RecordBuffers& b = files_.buffers[static_cast<std::size_t>(t)];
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
      RecordBuffers& b = files_.buffers[static_cast<std::size_t>(u)];
      std::fill(b.record1.begin(), b.record1.end(), 0);
      std::fill(b.record2.begin(), b.record2.end(), 0);
      std::uint16_t recordRead = 0;
      std::uint32_t reserved = 0;
      char errorText[255] = "";
      if (!Check(files_.Read(u, &recordRead, &reserved, errorText), errorText)) return;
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
  RecordBuffers& b = files_.buffers[static_cast<std::size_t>(t)];
  for (int changed = 1; Ok(); changed = 0) {
    std::uint16_t recordRead = 0;
    char errorText[255] = "";
    if (!Check(SQLLookupMatchingRecurringRecord(Connection(), Handle(t), value, 0, 11, changed, b.record1.data(),
                                                b.nulls1.data(), b.record2.data(), b.nulls2.data(), &recordRead,
                                                errorText),
               errorText)) {
      return;
    }
    if (recordRead == 0) return;
    NoteRecord(t, false);
  }
}

}  // namespace r3test
