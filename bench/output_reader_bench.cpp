// How fast the driver reads program output back: values per second through
// ProgramOutputReader over a full output table, and the one-off count.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "remote/program_output_reader.h"

namespace {

// An output table of `lines` lines, each filled with items of `valueLength`
// characters as the generated programs write them.
ITAB_H MakeOutput(int lines, int valueLength) {
  ITAB_H table = ItCreate("KVR_DATA", r3::kOutputLineLength, 0, 0);
  std::string item = std::to_string(valueLength) + ":" + std::string(valueLength, 'V') + ":";
  for (int i = 0; i < lines; ++i) {
    char* line = static_cast<char*>(ItAppLine(table));
    std::size_t used = 0;
    while (used + item.size() < r3::kOutputLineLength) {
      std::memcpy(line + used, item.data(), item.size());
      used += item.size();
    }
  }
  return table;
}

void ReadAllValues(benchmark::State& state) {
  ITAB_H table = MakeOutput(1000, static_cast<int>(state.range(0)));
  char value[8193];
  long long values = 0;
  for (auto _ : state) {
    r3::ProgramOutputReader reader(table, 0);
    while (reader.ReadValue(value, 8192) != 0) ++values;
    benchmark::DoNotOptimize(value);
  }
  state.counters["values/s"] = benchmark::Counter(static_cast<double>(values), benchmark::Counter::kIsRate);
  ItDelete(table);
}
BENCHMARK(ReadAllValues)->Arg(4)->Arg(40)->Arg(400);

void CountAllValues(benchmark::State& state) {
  ITAB_H table = MakeOutput(1000, static_cast<int>(state.range(0)));
  for (auto _ : state) {
    r3::ProgramOutputReader reader(table, 0);
    benchmark::DoNotOptimize(reader.CountValues());
  }
  ItDelete(table);
}
BENCHMARK(CountAllValues)->Arg(4)->Arg(400);

}  // namespace
