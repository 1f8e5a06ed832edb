// Row delivery without the server: FetchRow and ConvertValue for rows of 10
// columns of mixed types, which is the work of SQLReadNextRecurringRecord on
// an output already received, beside the reader alone over the same output.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "frame/driver_heap.h"
#include "hand_made_row_set.h"
#include "model/query_state.h"
#include "output_items.h"
#include "records/value_conversion.h"
#include "remote/program_output_reader.h"

namespace {

constexpr int kRows = 100000;
// Rows of the long run that shows the cost grows linearly with the rows.
constexpr int kManyRows = 1000000;

struct Field {
  char type;
  int length;
};

// String, packed number, date, time, integer, long text, number text,
// quantity, short string, 16-bit integer.
const std::vector<Field> kFields = {{'C', 18}, {'P', 8}, {'D', 8}, {'T', 6},  {'I', 4},
                                    {'C', 40}, {'N', 6}, {'P', 7}, {'C', 4}, {'s', 2}};

// Row r's values as the server writes them.
std::vector<std::string> RowValues(int r) {
  char matnr[24], amount[24], date[16], time[16], count[16], item[16], quantity[24], small[16];
  std::snprintf(matnr, sizeof matnr, "MAT-%08d", r);
  std::snprintf(amount, sizeof amount, "%d.%02d%s", r % 100000, r % 100, r % 7 == 0 ? "-" : "");
  std::snprintf(date, sizeof date, "%04d%02d%02d", 1990 + r % 35, 1 + r % 12, 1 + r % 28);
  std::snprintf(time, sizeof time, "%02d%02d%02d", r % 24, r % 60, (r * 7) % 60);
  std::snprintf(count, sizeof count, "%d", r * 13);
  std::snprintf(item, sizeof item, "%06d", (r % 100) * 10);
  std::snprintf(quantity, sizeof quantity, "%d.%03d", r % 1000, r % 1000);
  std::snprintf(small, sizeof small, "%d", r % 2 == 0 ? -(r % 32000) : r % 32000);
  return {matnr, amount, date, time, count, r % 3 == 0 ? "" : "Lubricating oil, 5 litres", item, quantity,
          "1000", small};
}

struct RowOutput {
  ITAB_H table;
  std::size_t values;
};

RowOutput MakeRows(int rows) {
  r3bench::OutputWriter writer;
  for (int r = 0; r < rows; ++r) {
    for (const std::string& value : RowValues(r)) writer.Item(value);
  }
  return RowOutput{writer.Finish(), static_cast<std::size_t>(rows) * kFields.size()};
}

const RowOutput& Rows(int rows = kRows) {
  static const RowOutput output = MakeRows(kRows);
  static const RowOutput many = MakeRows(kManyRows);
  return rows == kRows ? output : many;
}

// A query state whose row set has the ten columns, as the query export
// leaves it; the reader is the caller's.
r3::QueryState* MakeState() {
  auto* state = r3::HeapNew<r3::QueryState>();
  state->rowSet = r3test::MakeRowSet("", r3test::NumberedFields(kFields), r3test::RowSetStage::kWithColumns);
  if (state->rowSet == nullptr) return state;
  state->columnCount = static_cast<std::uint16_t>(kFields.size());
  return state;
}

void SetRowRates(benchmark::State& state, int rows = kRows) {
  state.counters["rows/s"] =
      benchmark::Counter(static_cast<double>(rows) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The reader alone over the rows, value by value into a slot-sized buffer.
void ReaderRowValues(benchmark::State& state) {
  const RowOutput& output = Rows();
  static char value[r3::kSlotTextSize];
  for (auto _ : state) {
    r3::ProgramOutputReader reader(output.table, 0);
    std::size_t values = 0;
    while (reader.ReadValue(value, static_cast<int>(r3::kSlotTextSize - 1)) != 0) ++values;
    if (values != output.values) state.SkipWithError("the reader lost values");
    benchmark::DoNotOptimize(value);
  }
  SetRowRates(state);
}
BENCHMARK(ReaderRowValues)->Unit(benchmark::kMillisecond);

void RowDelivery(benchmark::State& state) {
  const int rowCount = static_cast<int>(state.range(0));
  const RowOutput& output = Rows(rowCount);
  r3::QueryState* query = MakeState();
  r3::RowSet& rowSet = *query->rowSet;
  // Record buffer 1 as the report engine lays it out: the values one after
  // the other.
  std::vector<std::uint16_t> offsets;
  std::size_t size = 0;
  for (std::uint32_t c = 0; c < rowSet.ColumnCount(); ++c) {
    offsets.push_back(static_cast<std::uint16_t>(size));
    size += rowSet.ColumnAt(c)->size;
  }
  std::vector<unsigned char> record(size);
  std::uint16_t nulls[16] = {};
  long allocations = 0;
  std::size_t growth = 0;
  for (auto _ : state) {
    r3::ProgramOutputReader reader(output.table, 0);
    query->outputReader = &reader;
    r3::heap_testing::ResetPeakBytes();
    const std::size_t heapBefore = r3::heap_testing::LiveBytes();
    const long before = r3::heap_testing::Allocations();
    int rows = 0;
    while (r3::RowBuffer* row = rowSet.CurrentRow(1, *query)) {
      for (std::uint32_t c = 0; c < rowSet.ColumnCount(); ++c) {
        const r3::Result converted =
            r3::ConvertValue(*row->SlotFor(c), *rowSet.ColumnAt(c), record.data() + offsets[c], &nulls[c]);
        if (converted != r3::kOk) {
          state.SkipWithError("a column without a conversion");
        }
      }
      ++rows;
    }
    allocations += r3::heap_testing::Allocations() - before;
    growth = std::max(growth, r3::heap_testing::PeakBytes() - heapBefore);
    query->outputReader = nullptr;
    if (rows != rowCount) state.SkipWithError("the row fetch lost rows");
    benchmark::DoNotOptimize(record.data());
  }
  r3::HeapDelete(query);
  SetRowRates(state, rowCount);
  state.counters["allocations/row"] =
      static_cast<double>(allocations) / (static_cast<double>(rowCount) * static_cast<double>(state.iterations()));
  state.counters["heap growth"] = static_cast<double>(growth);
}
BENCHMARK(RowDelivery)->Arg(kRows)->Arg(kManyRows)->Unit(benchmark::kMillisecond);

// The row fetch alone, to tell its share from the conversions'.
void RowFetch(benchmark::State& state) {
  const RowOutput& output = Rows();
  r3::QueryState* query = MakeState();
  for (auto _ : state) {
    r3::ProgramOutputReader reader(output.table, 0);
    query->outputReader = &reader;
    int rows = 0;
    while (query->rowSet->CurrentRow(1, *query) != nullptr) ++rows;
    query->outputReader = nullptr;
    if (rows != kRows) state.SkipWithError("the row fetch lost rows");
  }
  r3::HeapDelete(query);
  SetRowRates(state);
}
BENCHMARK(RowFetch)->Unit(benchmark::kMillisecond);

}  // namespace
