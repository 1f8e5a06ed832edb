// How fast the stand-in system runs a dictionary-style output loop: rows per
// second through append_data, the item writer every dictionary program
// carries. It bounds how quickly end-to-end tests and demo reports can go.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <vector>

#include "abap/getdata_runner.h"

namespace {

// The item writer as the dictionary programs carry it, from the test fixture.
std::vector<std::string> AppendDataForm() {
  std::vector<std::string> lines;
  std::ifstream in(R3_APPEND_DATA_FORM);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> OutputLoopProgram(int rows) {
  std::vector<std::string> program = {
      "program generated.",
      "data: begin of ln, matnr(18), menge type i, maktx(40), end of ln.",
      "FORM getdata tables datatab structure zqdtab1024.",
      "  do " + std::to_string(rows) + " times.",
      "    ln-matnr = 'MAT-4711'. ln-menge = sy-index.",
      "    ln-maktx = 'Lubricating oil, 5 litres'.",
      "    perform append_data tables datatab using ln.",
      "  enddo.",
      "  append datatab.",
      "endform.",
  };
  for (std::string& line : AppendDataForm()) program.push_back(std::move(line));
  return program;
}

void AppendDataRows(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  std::vector<std::string> program = OutputLoopProgram(rows);
  abap::Session session{"100", "DEMO", "E"};
  for (auto _ : state) {
    abap::GetdataOutcome outcome = abap::RunGetdata(program, session, nullptr);
    if (outcome.status != abap::GetdataOutcome::Status::Ok) {
      state.SkipWithError(outcome.message.c_str());
      break;
    }
    benchmark::DoNotOptimize(outcome.datatab.data());
  }
  state.counters["rows/s"] = benchmark::Counter(static_cast<double>(rows) * static_cast<double>(state.iterations()),
                                                benchmark::Counter::kIsRate);
}
BENCHMARK(AppendDataRows)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
