// What the benchmark mains share: run every registered benchmark with the
// console report, keep each run's figures, and print a summary of ratios
// between runs of the same process afterwards.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>

namespace r3bench {

// The figures of one benchmark run (its last repetition).
struct Figures {
  double secondsPerIteration = 0;  // real time
  std::map<std::string, double> counters;

  double Counter(const std::string& name) const {
    auto found = counters.find(name);
    return found != counters.end() ? found->second : 0;
  }
};

// Runs the benchmarks selected on the command line; answers the figures by
// benchmark name (as the console report prints it). Exits on a bad flag.
std::map<std::string, Figures> RunBenchmarks(int argc, char** argv);

// One summary line: what is compared, the figure, and the goal it must meet
// ("" for none); prints "holds" or "MISSED" beside a goal.
void PrintRatio(const std::string& what, double ratio, double goal);
void PrintLine(const std::string& text);
// value with that many decimals.
std::string Fixed(double value, int decimals);

}  // namespace r3bench
