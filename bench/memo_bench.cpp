// The memo store: long values appended to a column's temporary file while
// rows are read, and read back by reference as the memo export does.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "model/memo_store.h"

namespace {

constexpr int kValuesPerStore = 1000;

void MemoAppendAndRead(benchmark::State& state) {
  const auto length = static_cast<std::size_t>(state.range(0));
  std::string value(length, 'M');
  std::vector<char> back(length + 1);
  std::vector<std::uint32_t> offsets(kValuesPerStore);
  for (auto _ : state) {
    r3::MemoStore store;
    if (!store.HasFile()) {
      state.SkipWithError("no memo file");
      break;
    }
    std::uint32_t written = 0;
    for (int i = 0; i < kValuesPerStore; ++i) {
      store.Append(value.c_str(), static_cast<std::uint32_t>(length + 1), &written, &offsets[static_cast<std::size_t>(i)]);
    }
    std::uint32_t read = 0;
    for (int i = 0; i < kValuesPerStore; ++i) {
      store.ReadAt(back.data(), static_cast<std::uint32_t>(length + 1), offsets[static_cast<std::size_t>(i)], &read);
    }
    benchmark::DoNotOptimize(back.data());
  }
  const double values = static_cast<double>(kValuesPerStore) * static_cast<double>(state.iterations());
  state.counters["values/s"] = benchmark::Counter(values, benchmark::Counter::kIsRate);
  state.counters["bytes/s"] = benchmark::Counter(values * static_cast<double>(length + 1) * 2,
                                                 benchmark::Counter::kIsRate, benchmark::Counter::kIs1024);
}
BENCHMARK(MemoAppendAndRead)->Arg(300)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace
