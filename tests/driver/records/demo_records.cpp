#include "demo_records.h"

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

namespace {

constexpr unsigned char kUnwrittenByte = 0xA5;
constexpr std::uint16_t kUnwrittenFlag = 0x5A5A;

}  // namespace

void RecordsTest::SetUp() {
  ASSERT_TRUE(tmpdir_.Made());
  ReportTest::SetUp();
}

void RecordsTest::TearDown() {
  win32_testing::SetFreeDiskSpace(-1);
  win32_testing::FailFileReadAt(0);
  report_.Release();
  EXPECT_EQ(MemoFiles(), std::vector<std::string>{}) << "memo files outlived their query";
  ReportTest::TearDown();
}

void RecordsTest::Fill(int t) {
  RecordBuffers& b = report_.buffers[t];
  std::fill(b.record1.begin(), b.record1.end(), kUnwrittenByte);
  std::fill(b.record2.begin(), b.record2.end(), kUnwrittenByte);
  std::fill(b.nulls1.begin(), b.nulls1.end(), kUnwrittenFlag);
  std::fill(b.nulls2.begin(), b.nulls2.end(), kUnwrittenFlag);
}

bool RecordsTest::Untouched2(int t) const {
  const RecordBuffers& b = report_.buffers[t];
  return std::all_of(b.record2.begin(), b.record2.end(), [](unsigned char c) { return c == kUnwrittenByte; }) &&
         std::all_of(b.nulls2.begin(), b.nulls2.end(), [](std::uint16_t n) { return n == kUnwrittenFlag; });
}

std::pair<int, int> RecordsTest::Read(int t, char* errorText) {
  Fill(t);
  std::uint16_t recordRead = 0x7777;
  std::uint32_t reserved = 0x77777777;
  char ownText[255] = "";
  if (errorText == nullptr) errorText = ownText;
  int result = report_.Read(t, &recordRead, &reserved, errorText);
  EXPECT_EQ(reserved, 0u);
  return {result, recordRead};
}

Row RecordsTest::Shown(int t, int record) {
  const RecordBuffers& b = report_.buffers[t];
  const std::vector<int>& used = record == 1 ? b.used1 : b.used2;
  Row row;
  for (std::size_t i = 0; i < used.size(); ++i) {
    const r3::FieldInfo& field = report_.infos[t]->fields[used[i]];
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
  EXPECT_EQ(SQLFetchPersistentMemoField(report_.handles[t], &ref, &text, 0), 0);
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

}  // namespace r3test
