#include "demo_records.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "interface/memo_ref.h"

namespace r3test {

Rows Sql(const std::string& query) {
  Rows rows;
  ForEachDemoSqlRow(query, [&rows](sqlite3_stmt* statement) {
    Row row;
    for (int i = 0; i < sqlite3_column_count(statement); ++i) {
      char number[64];
      switch (sqlite3_column_type(statement, i)) {
        case SQLITE_NULL:
          row.emplace_back("null");
          break;
        case SQLITE_FLOAT:
          std::snprintf(number, sizeof number, "%.12g", sqlite3_column_double(statement, i));
          row.emplace_back(number);
          break;
        default:
          row.emplace_back(Latin1(reinterpret_cast<const char*>(sqlite3_column_text(statement, i))));
      }
    }
    rows.push_back(row);
  });
  return rows;
}

std::string Latin1(const std::string& utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if ((c == 0xC2 || c == 0xC3) && i + 1 < utf8.size()) {
      out += static_cast<char>(((c & 0x03) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3F));
    } else {
      // Other characters have no Latin-1 form; skip their continuation bytes.
      out += '#';
      while (i + 1 < utf8.size() && (static_cast<unsigned char>(utf8[i + 1]) & 0xC0) == 0x80) ++i;
    }
  }
  return out;
}

void RecordsTest::SetUp() {
  if (const char* old = std::getenv("TMPDIR")) savedTmpdir_ = old;
  char pattern[] = "/tmp/r3records_XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  tmpdir_ = pattern;
  setenv("TMPDIR", tmpdir_.c_str(), 1);
  SystemTest::SetUp();
  connection_ = LogOnSilently();
  ASSERT_NE(connection_, nullptr);
}

void RecordsTest::TearDown() {
  win32_testing::SetFreeDiskSpace(-1);
  win32_testing::FailFileReadAt(0);
  for (r3::DataFileInfo*& info : infos_) SQLFreeDataFileInfo(&info, 0);
  for (r3::DataFileHandle*& handle : handles_) SQLCloseDataFile(0, &handle, 0);
  handles_.clear();
  infos_.clear();
  buffers_.clear();
  used1_.clear();
  used2_.clear();
  EXPECT_EQ(MemoFiles(), std::vector<std::string>{}) << "memo files outlived their query";
  SQLLogOffSQLServer(connection_, 0);
  SystemTest::TearDown();
  for (const std::string& name : MemoFiles()) unlink((tmpdir_ + "/" + name).c_str());
  rmdir(tmpdir_.c_str());
  if (savedTmpdir_.empty()) {
    unsetenv("TMPDIR");
  } else {
    setenv("TMPDIR", savedTmpdir_.c_str(), 1);
  }
}

std::vector<std::string> RecordsTest::MemoFiles() const {
  std::vector<std::string> names;
  if (DIR* dir = opendir(tmpdir_.c_str())) {
    while (dirent* entry = readdir(dir)) {
      if (entry->d_name[0] != '.') names.emplace_back(entry->d_name);
    }
    closedir(dir);
  }
  return names;
}

int RecordsTest::Open(const char* name) {
  r3::DataFileHandle* handle = nullptr;
  r3::DataFileInfo* info = nullptr;
  OpenDataFile(connection_, name, &handle, &info);
  handles_.push_back(handle);
  infos_.push_back(info);
  buffers_.emplace_back();
  used1_.emplace_back();
  used2_.emplace_back();
  return static_cast<int>(handles_.size()) - 1;
}

int RecordsTest::FieldIndex(int t, const char* field) { return FieldIndexIn(*infos_[t], field); }

void RecordsTest::Use(int t, int record, std::initializer_list<const char*> fields) {
  Buffers& buffers = buffers_[t];
  std::vector<int>& used = record == 1 ? used1_[t] : used2_[t];
  for (const char* name : fields) used.push_back(FieldIndex(t, name));
  std::sort(used.begin(), used.end());
  std::uint16_t offset = 0;
  for (int j : used) {
    r3::FieldInfo& field = infos_[t]->fields[j];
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
    infos_[t]->record1FieldCount = static_cast<std::uint16_t>(used.size());
    buffers.record1.assign(offset, 0);
    buffers.nulls1.assign(used.size(), 0);
  } else {
    infos_[t]->record2FieldCount = static_cast<std::uint16_t>(used.size());
    buffers.record2.assign(offset, 0);
    buffers.nulls2.assign(used.size(), 0);
  }
}

r3::TableLink RecordsTest::Link(int from, int to, std::vector<std::pair<const char*, const char*>> pairs,
                                std::uint16_t joinType) {
  r3::TableLink link;
  std::memset(&link, 0, sizeof link);
  link.from = infos_[from];
  link.to = infos_[to];
  for (std::size_t p = 0; p < pairs.size(); ++p) {
    link.fromFields[p] = static_cast<std::uint16_t>(FieldIndex(from, pairs[p].first));
    link.toFields[p] = static_cast<std::uint16_t>(FieldIndex(to, pairs[p].second));
  }
  link.pairCount = static_cast<std::uint16_t>(pairs.size());
  link.joinType = joinType;
  return link;
}

int RecordsTest::Run(std::vector<r3::TableLink*> links, std::vector<r3::SelectionCondition*> conditions,
                     int runNow, std::vector<r3::IndexChoice*> choices) {
  std::vector<int> all(handles_.size());
  for (std::size_t t = 0; t < all.size(); ++t) all[t] = static_cast<int>(t);
  return RunOn(all, std::move(links), std::move(conditions), runNow, std::move(choices));
}

int RecordsTest::RunOn(std::vector<int> files, std::vector<r3::TableLink*> links,
                       std::vector<r3::SelectionCondition*> conditions, int runNow,
                       std::vector<r3::IndexChoice*> choices) {
  std::vector<r3::DataFileHandle*> handles;
  std::vector<r3::DataFileInfo*> infos;
  for (int t : files) {
    handles.push_back(handles_[t]);
    infos.push_back(infos_[t]);
  }
  errorText_[0] = '\0';
  return SQLBuildAndExecSQLQueryVer20(connection_, 0, handles.data(), infos.data(), 0, 0, 0,
                                      choices.empty() ? nullptr : choices.data(),
                                      static_cast<std::int32_t>(handles.size()), conditions.data(),
                                      static_cast<std::int32_t>(conditions.size()), links.data(),
                                      static_cast<std::int32_t>(links.size()), runNow, 0, 0, nullptr, errorText_);
}

std::pair<int, int> RecordsTest::Read(int t, char* errorText) {
  Buffers& b = buffers_[t];
  b.Fill();
  std::uint16_t recordRead = 0x7777;
  std::uint32_t reserved = 0x77777777;
  char ownText[255] = "";
  if (errorText == nullptr) errorText = ownText;
  int result = SQLReadNextRecurringRecord(connection_, handles_[t], b.record1.data(), b.nulls1.data(),
                                          b.record2.data(), b.nulls2.data(), &recordRead, &reserved, errorText);
  EXPECT_EQ(reserved, 0u);
  return {result, recordRead};
}

Row RecordsTest::Shown(int t, int record) {
  const Buffers& b = buffers_[t];
  const std::vector<int>& used = record == 1 ? used1_[t] : used2_[t];
  Row row;
  for (std::size_t i = 0; i < used.size(); ++i) {
    const r3::FieldInfo& field = infos_[t]->fields[used[i]];
    const std::uint16_t nullFlag = record == 1 ? b.nulls1[i] : b.nulls2[i];
    if (nullFlag == 1) {
      row.emplace_back("null");
      continue;
    }
    if (nullFlag != 0) {
      row.emplace_back("(null flag not written)");
      continue;
    }
    const unsigned char* at = record == 1 ? b.record1.data() + field.offsetInRecord1 : b.record2.data() + field.offsetInRecord2;
    const std::uint16_t type = record == 1 ? field.valueType : field.altType;
    char text[64];
    switch (type) {
      case 2: {
        std::int16_t v;
        std::memcpy(&v, at, sizeof v);
        row.push_back(std::to_string(v));
        break;
      }
      case 4: case 9: case 10: {
        std::int32_t v;
        std::memcpy(&v, at, sizeof v);
        row.push_back(std::to_string(v));
        break;
      }
      case 6: case 7: {
        double v;
        std::memcpy(&v, at, sizeof v);
        std::snprintf(text, sizeof text, "%.12g", v);
        row.emplace_back(text);
        break;
      }
      case 11: {
        const std::size_t room = record == 1 ? field.valueSize : field.displayLength;
        const void* end = std::memchr(at, '\0', room);
        row.push_back(end == nullptr ? "(no NUL)" : std::string(reinterpret_cast<const char*>(at)));
        break;
      }
      case 13: {
        r3::MemoRef ref;
        std::memcpy(&ref, at, sizeof ref);
        row.push_back("memo " + std::to_string(ref.column) + " " + std::to_string(ref.byteCount) + " " +
                      std::to_string(ref.offset));
        break;
      }
      default:
        row.push_back("type " + std::to_string(type));
    }
  }
  return row;
}

std::string RecordsTest::MemoText(int t, const std::string& shownMemo) {
  unsigned column = 0, count = 0, offset = 0;
  if (std::sscanf(shownMemo.c_str(), "memo %u %u %u", &column, &count, &offset) != 3) return "(not a memo)";
  r3::MemoRef ref{static_cast<std::uint16_t>(column), count, offset};
  char* text = nullptr;
  EXPECT_EQ(SQLFetchPersistentMemoField(handles_[t], &ref, &text, 0), 0);
  std::string value = text != nullptr ? text : "(null)";
  EXPECT_EQ(SQLFreePersistentMemoField(0, &text, 0), 0);
  return value;
}

Rows RecordsTest::ReadAll(int t, bool withRecord2) {
  Rows rows;
  for (;;) {
    auto [result, recordRead] = Read(t);
    EXPECT_EQ(result, 0);
    if (recordRead == 0 || result != 0) break;
    EXPECT_EQ(recordRead, 1);
    Row row = Shown(t, 1);
    if (withRecord2) {
      Row second = Shown(t, 2);
      row.insert(row.end(), second.begin(), second.end());
    }
    rows.push_back(row);
    if (rows.size() > 100000) break;
  }
  return rows;
}

Condition::Condition(const char* table, const char* field, std::vector<std::pair<const char*, const char*>> bounds) {
  values.reserve(bounds.size() * 2);
  for (const auto& b : bounds) {
    const char* low = b.first != nullptr ? values.emplace_back(b.first).c_str() : nullptr;
    const char* high = b.second != nullptr ? values.emplace_back(b.second).c_str() : nullptr;
    ranges.push_back({low, 1, high, 1});
  }
  record = {table, field, 11, 0, 1, static_cast<std::uint16_t>(ranges.size()), ranges.data()};
}

}  // namespace r3test
