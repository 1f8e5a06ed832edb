// RunBenchmarks and the summary lines.
#include "bench_summary.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace r3bench {
namespace {

// The console report, which also keeps what it reports.
class KeepingReporter : public benchmark::ConsoleReporter {
 public:
  explicit KeepingReporter(std::map<std::string, Figures>& figures) : figures_(figures) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred || run.iterations == 0) continue;
      Figures& figures = figures_[run.benchmark_name()];
      figures.secondsPerIteration = run.GetAdjustedRealTime() / TimeUnitPerSecond(run.time_unit);
      for (const auto& [name, counter] : run.counters) figures.counters[name] = counter.value;
    }
  }

 private:
  static double TimeUnitPerSecond(benchmark::TimeUnit unit) {
    switch (unit) {
      case benchmark::kNanosecond: return 1e9;
      case benchmark::kMicrosecond: return 1e6;
      case benchmark::kMillisecond: return 1e3;
      default: return 1;
    }
  }
  std::map<std::string, Figures>& figures_;
};

}  // namespace

std::map<std::string, Figures> RunBenchmarks(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) std::exit(2);
  std::map<std::string, Figures> figures;
  KeepingReporter reporter(figures);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return figures;
}

void PrintRatio(const std::string& what, double ratio, double goal) {
  if (goal > 0) {
    std::printf("  %-58s %8.2f   goal <= %-5.3g %s\n", what.c_str(), ratio, goal,
                ratio <= goal ? "holds" : "MISSED");
  } else {
    std::printf("  %-58s %8.2f\n", what.c_str(), ratio);
  }
}

void PrintLine(const std::string& text) { std::printf("  %s\n", text.c_str()); }

std::string Fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

}  // namespace r3bench
