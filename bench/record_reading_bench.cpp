// How fast rows of a query's output become report-engine records: the row
// fetch into the value slots and the conversion of every column, for rows of
// short values and for rows with a long value that goes to the memo store.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "hand_made_row_set.h"
#include "model/query_state.h"
#include "model/memo_store.h"
#include "model/row_set.h"
#include "records/value_conversion.h"
#include "remote/program_output_reader.h"

namespace {

struct Field {
  char type;
  int length;
  const char* value;
};

// An output of `rows` rows of the fields, one item after the other, each
// line filled as far as the next item fits.
ITAB_H MakeOutput(const std::vector<Field>& fields, int rows) {
  ITAB_H table = ItCreate("KVR_DATA", r3::kOutputLineLength, 0, 0);
  std::string line;
  auto flush = [&] {
    char* out = static_cast<char*>(ItAppLine(table));
    std::memcpy(out, line.data(), line.size());
    line.clear();
  };
  for (int r = 0; r < rows; ++r) {
    for (const Field& field : fields) {
      const std::string value = field.value;
      const std::string item = std::to_string(value.size()) + ":" + value + ":";
      if (line.size() + item.size() > r3::kOutputLineLength) flush();
      line += item;
    }
  }
  if (!line.empty()) flush();
  return table;
}

// A query state over the output, as the query export leaves it after a run.
r3::QueryState* MakeState(const std::vector<Field>& fields, int rows) {
  auto* state = r3::HeapNew<r3::QueryState>();
  state->rowSet = r3test::MakeRowSet("", r3test::NumberedFields(fields), r3test::RowSetStage::kWithColumns);
  state->memoStores = static_cast<r3::MemoStore**>(r3::HeapAllocateZeroed(sizeof(r3::MemoStore*) * fields.size()));
  state->memoSlotCount = static_cast<std::uint16_t>(fields.size());
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (fields[i].length > 255) state->memoStores[i] = r3::HeapNew<r3::MemoStore>();
  }
  state->outputTable = MakeOutput(fields, rows);
  return state;
}

void ReadRecords(benchmark::State& bench, const std::vector<Field>& fields) {
  constexpr int kRows = 2000;
  r3::QueryState* state = MakeState(fields, kRows);
  unsigned char record[2048];
  std::uint16_t nulls[16];
  long long rows = 0;
  for (auto _ : bench) {
    r3::HeapDelete(state->outputReader);
    state->outputReader = r3::HeapNew<r3::ProgramOutputReader>(state->outputTable, 0);
    while (r3::RowBuffer* row = state->rowSet->CurrentRow(1, *state)) {
      std::size_t offset = 0;
      for (std::uint32_t c = 0; c < fields.size(); ++c) {
        const r3::Column& column = *state->rowSet->ColumnAt(c);
        if (r3::ConvertValue(*row->SlotFor(c), column, record + offset, &nulls[c]) != r3::kOk) {
          bench.SkipWithError("a column without a conversion");
        }
        offset += column.size;
      }
      benchmark::DoNotOptimize(record);
      ++rows;
    }
  }
  bench.counters["records/s"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
  r3::HeapDelete(state);
}

void ShortValues(benchmark::State& bench) {
  ReadRecords(bench, {{'C', 18, "MAT-000042"}, {'D', 8, "20240615"}, {'T', 6, "083000"}, {'P', 8, "1234.50-"},
                      {'I', 4, "42"}, {'s', 2, "-7"}, {'C', 40, "Sechskantschraube M6"}});
}
BENCHMARK(ShortValues);

void WithALongValue(benchmark::State& bench) {
  static const std::string text(900, 'L');
  ReadRecords(bench, {{'N', 4, "0001"}, {'C', 1000, text.c_str()}});
}
BENCHMARK(WithALongValue);

}  // namespace
