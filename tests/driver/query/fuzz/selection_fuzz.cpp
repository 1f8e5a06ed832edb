// Fuzz target: the record selection's translation into ABAP where
// conditions, over random condition records on two data files (a client
// table of text, numeric, packed, date and time fields, and a second one).
// The translation may refuse a condition, but every line it writes must fit
// a source line and close every literal it opens, and it must never read
// past the ranges and values it was given.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "query/selection_conditions.h"
#include "query_fixture.h"

namespace {

// Ends the run with the line of the property that does not hold.
void RequireAt(bool condition, int line) {
  if (condition) return;
  std::fprintf(stderr, "property of line %d does not hold\n", line);
  std::abort();
}
#define Require(condition) RequireAt((condition), __LINE__)

// Reads the input byte by byte; 0 once it is used up.
class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t Next() { return at_ < size_ ? data_[at_++] : 0; }
  bool Done() const { return at_ >= size_; }
  // A value of up to 15 bytes as it stands in the input, in a block of its
  // own (so that reading one byte past it is seen), NUL-terminated.
  const char* Value(std::deque<std::vector<char>>& store) {
    const std::size_t length = Next() & 15u;
    std::vector<char>& block = store.emplace_back(std::max<std::size_t>(length + 1, 16), '\0');
    for (std::size_t i = 0; i < length; ++i) block[i] = static_cast<char>(Next());
    return block.data();
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

struct Files {
  query_test::TestDataFile mara{"MARA",
                                {{"MANDT", 'C', 3}, {"MATNR", 'C', 18}, {"MENGE", 'N', 5}, {"NETPR", 'P', 7},
                                 {"ERSDA", 'D', 8}, {"UZEIT", 'T', 6}, {"BRGEW", 'F', 8}, {"ZAEHL", 'I', 4}},
                                r3::kTransparentTable,
                                true};
  query_test::TestDataFile makt{"MAKT", {{"MATNR", 'C', 18}, {"MAKTX", 'C', 40}}};
  query_test::TestQuery query{&mara, &makt};
};

Files& TheFiles() {
  static Files* files = new Files;  // made once; the fuzzer never ends it
  return *files;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Files& files = TheFiles();
  Bytes in(data, size);
  const char* const tables[] = {"MARA", "makt", "VBAK", ""};
  const char* const fields[] = {"MANDT", "MATNR", "MENGE", "NETPR", "ERSDA", "UZEIT", "BRGEW", "ZAEHL",
                                "MAKTX", "matnr", "", "NO_SUCH"};
  const std::uint16_t types[] = {11, 2, 4, 6, 7, 8, 9, 10, 13, 1, 0, 65535};
  std::deque<std::vector<char>> values;
  std::deque<std::vector<r3::ValueRange>> ranges;
  std::vector<r3::SelectionCondition> records;
  const std::size_t count = in.Next() & 7u;
  records.reserve(count);
  for (std::size_t c = 0; c < count && !in.Done(); ++c) {
    r3::SelectionCondition record;
    std::memset(&record, 0, sizeof record);
    record.tableName = tables[in.Next() & 3u];
    record.fieldName = fields[in.Next() % 12u];
    record.valueType = types[in.Next() % 12u];
    record.include = static_cast<std::int16_t>(in.Next() & 1u);
    std::vector<r3::ValueRange>& own = ranges.emplace_back();
    const std::size_t rangeCount = in.Next() & 3u;
    for (std::size_t r = 0; r < rangeCount; ++r) {
      const std::uint8_t shape = in.Next();
      r3::ValueRange range;
      range.low = (shape & 1u) != 0 ? in.Value(values) : nullptr;
      range.lowInclusive = static_cast<std::int16_t>((shape >> 1) & 1u);
      range.high = (shape & 4u) != 0 ? in.Value(values) : nullptr;
      range.highInclusive = static_cast<std::int16_t>((shape >> 3) & 1u);
      own.push_back(range);
    }
    record.rangeCount = static_cast<std::uint16_t>(own.size());
    record.ranges = own.empty() ? nullptr : own.data();
    records.push_back(record);
  }
  std::vector<r3::SelectionCondition*> pointers;
  for (r3::SelectionCondition& record : records) pointers.push_back(&record);
  for (int t = 0; t < 2; ++t) {
    r3::ProgramLines lines;
    char errorText[255] = "";
    const int result = r3::AppendSelectionConditions(
        t, {.dataFiles = files.query.dataFiles, .infos = files.query.infos, .conditions = pointers}, lines, errorText);
    Require(result == 0 || result == 1 || result == 2);
    Require(std::memchr(errorText, '\0', sizeof errorText) != nullptr);
    if (result == 1) Require(errorText[0] != '\0');
    if (result != 0) continue;
    for (const auto& line : lines) {
      const std::size_t length = std::strlen(line.text);
      Require(length <= 72);
      bool inLiteral = false;
      for (std::size_t i = 0; i < length; ++i) {
        if (line.text[i] == '\'') inLiteral = !inLiteral;
        // A line break inside a literal would end the statement's line.
        Require(line.text[i] != '\n' && line.text[i] != '\r');
      }
      Require(!inLiteral);
    }
  }
  return 0;
}
