// Runs the read-path benchmarks and prints how they compare: the reader
// against its floor, row delivery against the reader, and what a row costs.
#include <cstdio>
#include <string>

#include "bench_summary.h"

int main(int argc, char** argv) {
  auto figures = r3bench::RunBenchmarks(argc, argv);
  auto has = [&](const char* name) { return figures.count(name) != 0; };
  std::printf("\n== read path summary\n");
  if (has("ReaderMixedValues") && has("FloorMixedValues")) {
    const auto& reader = figures["ReaderMixedValues"];
    const auto& floor = figures["FloorMixedValues"];
    r3bench::PrintLine("output reading: " + r3bench::Fixed(reader.Counter("values/s") / 1e6, 2) + " M values/s, " +
                       r3bench::Fixed(reader.Counter("bytes/s") / (1 << 20), 2) + " MiB/s (floor " +
                       r3bench::Fixed(floor.Counter("values/s") / 1e6, 2) + " M values/s)");
    r3bench::PrintRatio("reader / floor (time for 1M mixed values)",
                        reader.secondsPerIteration / floor.secondsPerIteration, 2);
  }
  if (has("RowDelivery/100000") && has("ReaderRowValues")) {
    const auto& delivery = figures["RowDelivery/100000"];
    const auto& reader = figures["ReaderRowValues"];
    r3bench::PrintLine("row delivery: " + r3bench::Fixed(delivery.Counter("rows/s") / 1e6, 2) +
                       " M rows/s of 10 mixed columns (FetchRow + ConvertValue)");
    r3bench::PrintRatio("row delivery / reader alone (same rows)",
                        delivery.secondsPerIteration / reader.secondsPerIteration, 2);
    r3bench::PrintRatio("allocations per row read", delivery.Counter("allocations/row"), 0);
    std::printf("  %-58s %s\n", "reading a row allocates nothing",
                delivery.Counter("allocations/row") == 0 ? "holds" : "MISSED");
    if (has("RowFetch")) {
      r3bench::PrintRatio("row fetch alone / reader alone", figures["RowFetch"].secondsPerIteration /
                                                                 reader.secondsPerIteration, 0);
    }
  }
  if (has("RowDelivery/100000") && has("RowDelivery/1000000")) {
    const auto& few = figures["RowDelivery/100000"];
    const auto& many = figures["RowDelivery/1000000"];
    r3bench::PrintRatio("row delivery, 1,000,000 rows / 100,000 rows (time)",
                        many.secondsPerIteration / few.secondsPerIteration, 11);
    r3bench::PrintLine("driver heap growth while reading: " + r3bench::Fixed(few.Counter("heap growth"), 0) +
                       " B for 100,000 rows, " + r3bench::Fixed(many.Counter("heap growth"), 0) +
                       " B for 1,000,000 rows");
    std::printf("  %-58s %s\n", "driver heap while reading independent of the rows",
                few.Counter("heap growth") == many.Counter("heap growth") ? "holds" : "MISSED");
  }
  for (const char* name : {"MemoAppendAndRead/300", "MemoAppendAndRead/5000"}) {
    if (!has(name)) continue;
    r3bench::PrintLine(std::string("memo append + read back, ") + (name + 18) + " characters: " +
                       r3bench::Fixed(figures[name].Counter("values/s") / 1e3, 2) + " k values/s, " +
                       r3bench::Fixed(figures[name].Counter("bytes/s") / (1 << 20), 2) + " MiB/s");
  }
  if (has("GenerateQueryProgram")) {
    const auto& generation = figures["GenerateQueryProgram"];
    r3bench::PrintLine("generation, 10 data files x 50 fields: " +
                       r3bench::Fixed(generation.secondsPerIteration * 1e3, 3) + " ms per program of " +
                       std::to_string(static_cast<long>(generation.Counter("lines"))) + " lines");
  }
  std::printf("\n");
  return 0;
}
