// How fast the stand-in system runs a dictionary-style output loop: rows per
// second through append_data, the item writer every dictionary program
// carries. It bounds how quickly end-to-end tests and demo reports can go.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "abap/getdata_runner.h"

namespace {

std::vector<std::string> OutputLoopProgram(int rows) {
  return {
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
      "form append_data tables dt structure zqdtab1024 using ln.",
      "  statics: index type i value 1.",
      "  data: len(11) type n, buffer(1024),",
      "        width type i, tot type i.",
      "  field-symbols: <f>.",
      "  do.",
      "    assign component sy-index of structure ln to <f>.",
      "    if sy-subrc <> 0. exit. endif.",
      "    buffer = <f>.",
      "    shift buffer left deleting leading space.",
      "    len = strlen( buffer ).",
      "    shift len left deleting leading '0'.",
      "    width = strlen( len ) + 2 + len.",
      "    tot = index + width.",
      "    if tot > 1024 and index > 1.",
      "      append dt.",
      "      clear dt.",
      "      index = 1.",
      "    endif.",
      "    concatenate dt-text len ':' buffer ':' into dt-text.",
      "    index = index + width.",
      "  enddo.",
      "endform.",
  };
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
