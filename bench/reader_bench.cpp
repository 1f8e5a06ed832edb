// Reading program output back against its floor: a million values of mixed
// widths through ProgramOutputReader, and the same table walked once with
// memchr for the colons and the lengths parsed, which is the least any
// reader of this format must do.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "output_items.h"

namespace {

constexpr int kValues = 1000000;

// Values as SAP rows give them: clients, document and item numbers,
// material numbers, dates, times, amounts with a trailing sign, empty
// values, short and long texts.
const std::vector<std::string>& Samples() {
  static const std::vector<std::string> samples = {
      "100",      "0000004711", "000010", "MAT-000000000471", "1000", "20240131", "235959", "",
      "1234.50-", "Lubricating oil, 5 litres, with a spout", "X", "EA", "17.250",
      "Gasket set for the pump housing, stainless steel, metric sizes"};
  return samples;
}

struct MixedOutput {
  ITAB_H table;
  std::size_t bytes;
};

const MixedOutput& Mixed() {
  static const MixedOutput output = [] {
    r3bench::OutputWriter writer;
    const std::vector<std::string>& samples = Samples();
    for (int i = 0; i < kValues; ++i) writer.Item(samples[static_cast<std::size_t>(i) % samples.size()]);
    std::size_t bytes = writer.Bytes();
    return MixedOutput{writer.Finish(), bytes};
  }();
  return output;
}

void SetRates(benchmark::State& state, std::size_t bytes) {
  state.counters["values/s"] =
      benchmark::Counter(static_cast<double>(kValues) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["bytes/s"] = benchmark::Counter(static_cast<double>(bytes) * static_cast<double>(state.iterations()),
                                                 benchmark::Counter::kIsRate, benchmark::Counter::kIs1024);
}

void ReaderMixedValues(benchmark::State& state) {
  const MixedOutput& output = Mixed();
  static char value[8193];
  for (auto _ : state) {
    r3::ProgramOutputReader reader(output.table, 0);
    int values = 0;
    while (reader.ReadValue(value, 8192) != 0) ++values;
    if (values != kValues) state.SkipWithError("the reader lost values");
    benchmark::DoNotOptimize(value);
  }
  SetRates(state, output.bytes);
}
BENCHMARK(ReaderMixedValues)->Unit(benchmark::kMillisecond);

// Every line once: the lengths parsed, the colon after them found with
// memchr, the value skipped.
void FloorMixedValues(benchmark::State& state) {
  const MixedOutput& output = Mixed();
  for (auto _ : state) {
    int values = 0;
    std::size_t valueBytes = 0;
    for (unsigned n = 1;; ++n) {
      const char* line = static_cast<const char*>(ItGetLine(output.table, n));
      if (line == nullptr) break;
      std::size_t position = 0;
      while (position < r3::kOutputLineLength && line[position] != ' ') {
        std::size_t length = 0;
        while (line[position] >= '0' && line[position] <= '9') length = length * 10 + static_cast<std::size_t>(line[position++] - '0');
        const char* colon =
            static_cast<const char*>(std::memchr(line + position, ':', r3::kOutputLineLength - position));
        if (colon == nullptr) break;
        position = static_cast<std::size_t>(colon - line) + length + 2;
        valueBytes += length;
        ++values;
      }
    }
    if (values != kValues) state.SkipWithError("the floor lost values");
    benchmark::DoNotOptimize(valueBytes);
  }
  SetRates(state, output.bytes);
}
BENCHMARK(FloorMixedValues)->Unit(benchmark::kMillisecond);

}  // namespace
