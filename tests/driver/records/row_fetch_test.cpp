// The row fetch over output tables as the query programs write them: blanks
// and minus signs of short values, long values into the memo store whole,
// columns of unsupported types that still take their value, the end of the
// output, and no allocation while a row is read.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "frame/driver_heap.h"
#include "hand_made_row_set.h"
#include "output_table.h"
#include "model/query_state.h"
#include "interface/memo_ref.h"
#include "model/field_description.h"
#include "model/memo_store.h"
#include "model/query_state.h"
#include "model/row_set.h"
#include "output_table.h"
#include "records/value_conversion.h"
#include "remote/program_output_reader.h"

namespace {

struct Field {
  char type;
  int length;
};

// Output lines as the program's item writer packs them: a short item goes
// to a new line when it does not fit; a long value runs on across lines.
class OutputLines {
 public:
  OutputLines& Short(const std::string& value) {
    const std::string item = (value.empty() ? "" : std::to_string(value.size())) + ":" + value + ":";
    if (line_.size() + item.size() > r3::kOutputLineLength) Flush();
    line_ += item;
    return *this;
  }
  OutputLines& Long(const std::string& value) {
    const std::string head = std::to_string(value.size()) + ":";
    if (line_.size() + head.size() > r3::kOutputLineLength) Flush();
    line_ += head;
    for (std::size_t at = 0; at < value.size();) {
      if (line_.size() == r3::kOutputLineLength) Flush();
      const std::size_t n = std::min(r3::kOutputLineLength - line_.size(), value.size() - at);
      line_ += value.substr(at, n);
      at += n;
    }
    if (line_.size() == r3::kOutputLineLength) Flush();
    line_ += ":";
    return *this;
  }
  std::vector<std::string> Lines() {
    Flush();
    return lines_;
  }

 private:
  void Flush() {
    if (!line_.empty()) lines_.push_back(line_);
    line_.clear();
  }
  std::vector<std::string> lines_;
  std::string line_;
};

// A query state whose row set has one column per field, memo stores for
// the columns listed, and a reader over the lines.
class FetchTest : public ::testing::Test {
 protected:
  ~FetchTest() override {
    r3::HeapDelete(state_);
    r3::heap_testing::FailAllocation(0);
    EXPECT_EQ(r3::heap_testing::LiveBlocks(), blocksBefore_) << "driver blocks leaked";
  }

  void Make(const std::vector<Field>& fields, const std::vector<std::string>& lines,
            const std::vector<std::uint16_t>& memoColumns = {}) {
    state_ = r3::HeapNew<r3::QueryState>();
    state_->rowSet = r3test::MakeRowSet("", r3test::NumberedFields(fields), r3test::RowSetStage::kWithColumns);
    ASSERT_NE(state_->rowSet, nullptr);
    state_->columnCount = static_cast<std::uint16_t>(fields.size());
    state_->memoStores = static_cast<r3::MemoStore**>(r3::HeapAllocateZeroed(sizeof(r3::MemoStore*) * fields.size()));
    state_->memoSlotCount = static_cast<std::uint16_t>(fields.size());
    for (std::uint16_t c : memoColumns) state_->memoStores[c] = r3::HeapNew<r3::MemoStore>();
    state_->outputTable = r3test::MakeOutputTable(lines);
    state_->outputReader = r3::HeapNew<r3::ProgramOutputReader>(state_->outputTable, 0);
  }

  int Fetch() { return state_->rowSet->Buffer().FetchRow(*state_); }
  const r3::ValueSlot& Slot(std::uint32_t i) { return *state_->rowSet->Buffer().SlotFor(i); }
  std::string Text(std::uint32_t i) { return Slot(i).text; }
  r3::MemoRef Ref(std::uint32_t i) {
    r3::MemoRef ref;
    std::memcpy(&ref, Slot(i).text, sizeof ref);
    return ref;
  }
  std::string Memo(std::uint16_t column, const r3::MemoRef& ref) {
    std::string text(ref.byteCount, '\0');
    std::uint32_t read = 0;
    state_->memoStores[column]->ReadAt(text.data(), ref.byteCount, ref.offset, &read);
    text.resize(read);
    return text;
  }

  r3::QueryState* state_ = nullptr;
  long blocksBefore_ = r3::heap_testing::LiveBlocks();
};

TEST_F(FetchTest, ShortValuesLoseTrailingBlanksAndNumbersTheirTrailingMinus) {
  struct Case {
    char type;
    const char* received;
    const char* kept;
  };
  const std::vector<Case> cases = {
      {'P', "1234.50-", "-1234.50"}, {'p', "12-", "-12"},   {'I', "5-", "-5"},     {'s', "7-", "-7"},
      {'b', "1-", "-1"},             {'F', "2.5-", "-2.5"}, {'$', "10.00-", "-10.00"}, {'B', "3-", "-3"},
      {'P', "-", "-"},               {'P', "12.50", "12.50"}, {'C', "AB-", "AB-"},  {'N', "12-", "12-"},
      {'D', "2000010-", "2000010-"}, {'T', "1200-", "1200-"}, {'C', "abc   ", "abc"}, {'C', "   ", ""},
      {'c', " a b ", " a b"},        {'P', "1.00-   ", "-1.00"}};
  std::vector<Field> fields;
  OutputLines out;
  for (const Case& c : cases) {
    fields.push_back({c.type, 20});
    out.Short(c.received);
  }
  Make(fields, out.Lines());
  ASSERT_EQ(Fetch(), 1);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(Text(static_cast<std::uint32_t>(i)), cases[i].kept) << cases[i].type << " " << cases[i].received;
  }
  // A packed number written with its sign behind arrives as a negative amount.
  double amount = 0;
  std::uint16_t nullFlag = 9;
  ASSERT_EQ(r3::ConvertValue(Slot(0), *state_->rowSet->ColumnAt(0), &amount, &nullFlag), 0);
  EXPECT_EQ(nullFlag, 0);
  EXPECT_EQ(amount, -123450.0);
  EXPECT_EQ(Fetch(), 0) << "one row only";
}

TEST_F(FetchTest, AColumnOfAnUnsupportedTypeTakesItsValueAndKeepsItsSlot) {
  Make({{'C', 5}, {'X', 4}, {'C', 5}, {'g', 8}, {'I', 4}},
       OutputLines().Short("a").Short("CAFE").Short("b").Short("str").Short("7").Short("c").Short("BEEF").Lines());
  ASSERT_EQ(Fetch(), 1);
  EXPECT_EQ(Text(0), "a");
  EXPECT_EQ(Text(1), "") << "the raw value is dropped";
  EXPECT_EQ(Text(2), "b");
  EXPECT_EQ(Text(3), "");
  EXPECT_EQ(Text(4), "7") << "the columns after it stay aligned";
  // The output ends within the second row: what was read of it stays.
  EXPECT_EQ(Fetch(), 0);
  EXPECT_EQ(Text(0), "c");
  EXPECT_EQ(Text(2), "b");
}

TEST_F(FetchTest, LongValuesGoToTheMemoStoreWholeWithTheirNul) {
  const std::string a300 = std::string(299, 'a') + " ";
  const std::string b400(400, 'b');
  std::string c9000;
  for (int i = 0; i < 9000; ++i) c9000 += static_cast<char>(i % 64 == 63 ? ' ' : 'A' + i % 26);
  c9000 += "\xE4\xF6\xFC\xDF  ";
  Make({{'C', 3}, {'C', 10000}, {'N', 3}},
       OutputLines()
           .Short("x").Long(a300).Short("1")
           .Short("y").Long(b400).Short("2")
           .Short("z").Long(c9000).Short("3")
           .Lines(),
       {1});
  struct Row {
    std::string key;
    std::string memo;
    std::uint32_t offset;
  };
  for (const Row& row : {Row{"x", a300, 0}, Row{"y", b400, 301}, Row{"z", c9000, 702}}) {
    ASSERT_EQ(Fetch(), 1);
    EXPECT_EQ(Text(0), row.key);
    const r3::MemoRef ref = Ref(1);
    EXPECT_EQ(+ref.column, 1);
    EXPECT_EQ(+ref.byteCount, row.memo.size() + 1) << "the value whole, blanks and NUL included";
    EXPECT_EQ(+ref.offset, row.offset);
    EXPECT_EQ(Memo(1, ref), row.memo + '\0');
    // The memo column hands the reference to the report engine.
    unsigned char record[10];
    std::uint16_t nullFlag = 9;
    ASSERT_EQ(r3::ConvertValue(Slot(1), *state_->rowSet->ColumnAt(1), record, &nullFlag), 0);
    EXPECT_EQ(nullFlag, 0);
    EXPECT_EQ(std::memcmp(record, &ref, sizeof ref), 0);
  }
  EXPECT_EQ(Fetch(), 0);
}

TEST_F(FetchTest, ALongValueWithoutAStoreKeepsItsWholeTextForTheStringForm) {
  const std::string text = std::string(1500, 'q') + "end";
  Make({{'C', 3}, {'C', 2000}}, OutputLines().Short("k").Long("short one   ").Short("l").Long(text).Lines());
  const r3::Column& column = *state_->rowSet->ColumnAt(1);
  ASSERT_EQ(column.type, r3::kValueMemo);
  ASSERT_EQ(column.displayLength, 2001);
  std::vector<char> form(2001, '#');
  std::uint16_t nullFlag = 9;
  ASSERT_EQ(Fetch(), 1);
  ASSERT_EQ(r3::ConvertStringForm(Slot(1), column, form.data(), &nullFlag), 0);
  EXPECT_EQ(nullFlag, 0);
  EXPECT_STREQ(form.data(), "short one");
  ASSERT_EQ(Fetch(), 1);
  ASSERT_EQ(r3::ConvertStringForm(Slot(1), column, form.data(), &nullFlag), 0);
  EXPECT_EQ(nullFlag, 0);
  EXPECT_EQ(std::string(form.data()), text) << "longer than a slot, and whole";
  // Without a store there is no reference to hand out.
  unsigned char record[10];
  ASSERT_EQ(r3::ConvertValue(Slot(1), column, record, &nullFlag), 0);
  EXPECT_EQ(nullFlag, 1);
}

// A reference to nothing would pass for an empty text: the row is not
// fetched, and the state names the store that did not take the value.
TEST_F(FetchTest, AFailedAppendGivesNoRow) {
  const char* old = std::getenv("TMPDIR");
  const std::string saved = old != nullptr ? old : "";
  setenv("TMPDIR", "/nonexistent-r3-folder", 1);
  Make({{'C', 300}}, OutputLines().Long(std::string(300, 'm')).Lines(), {0});
  if (saved.empty()) {
    unsetenv("TMPDIR");
  } else {
    setenv("TMPDIR", saved.c_str(), 1);
  }
  ASSERT_FALSE(state_->memoStores[0]->HasFile());
  EXPECT_EQ(state_->unstoredMemo, nullptr);
  EXPECT_EQ(Fetch(), 0);
  EXPECT_EQ(state_->unstoredMemo, state_->memoStores[0]);
}

TEST_F(FetchTest, WithoutAReaderThereIsNoRow) {
  Make({{'C', 3}}, OutputLines().Short("a").Lines());
  r3::HeapDelete(state_->outputReader);
  state_->outputReader = nullptr;
  EXPECT_EQ(Fetch(), 0);
  EXPECT_EQ(state_->rowSet->CurrentRow(1, *state_), nullptr);
  EXPECT_EQ(state_->rowSet->CurrentRow(0, *state_), &state_->rowSet->Buffer());
}

TEST_F(FetchTest, ReadingRowsAllocatesNothing) {
  OutputLines out;
  for (int row = 0; row < 20; ++row) out.Short(std::to_string(row)).Long(std::string(700 + row, 'v')).Short("12.5-");
  Make({{'I', 4}, {'C', 1000}, {'P', 8}}, out.Lines(), {1});
  const long live = r3::heap_testing::LiveBlocks();
  r3::heap_testing::FailAllocation(1, true);
  int rows = 0;
  while (state_->rowSet->CurrentRow(1, *state_) != nullptr) ++rows;
  EXPECT_FALSE(r3::heap_testing::FaultFired()) << "a row read allocated";
  r3::heap_testing::FailAllocation(0);
  EXPECT_EQ(rows, 20);
  EXPECT_EQ(r3::heap_testing::LiveBlocks(), live);
  EXPECT_EQ(+Ref(1).byteCount, 720u);
}

}  // namespace
