// Fuzz target: arbitrary program text through the ABAP runtime. Whatever the
// lines hold, RunGetdata must return (a compile error, a runtime error, an
// exception or a result), within small limits on statements and memory, and
// never touch memory it does not own.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "abap/getdata_runner.h"

namespace {

constexpr std::size_t kLineWidth = 72;

std::vector<std::string> SourceLines(const char* data, std::size_t size) {
  std::vector<std::string> lines;
#ifdef ABAP_FUZZ_BLOCKS
  // The way Z_KVR_FETCH_DATA receives a program: 72-character lines, in
  // which a line break is just a character.
  for (std::size_t at = 0; at < size; at += kLineWidth) {
    std::string line(data + at, std::min(kLineWidth, size - at));
    line.resize(kLineWidth, ' ');
    lines.push_back(std::move(line));
  }
#else
  // Lines as a text file has them, each cut at 72 characters (the rest
  // continues on the next line) and not padded.
  std::size_t start = 0;
  while (start <= size) {
    std::size_t end = start;
    while (end < size && data[end] != '\n' && end - start < kLineWidth) ++end;
    lines.emplace_back(data + start, end - start);
    if (end >= size) break;
    start = data[end] == '\n' ? end + 1 : end;
  }
#endif
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> lines = SourceLines(reinterpret_cast<const char*>(data), size);
  abap::Session session{"001", "FUZZ", "E"};
  abap::RunLimits limits;
  limits.maxStatements = 100'000;
  limits.maxTableBytes = 4 * 1024 * 1024;
  limits.maxMemoryBytes = 64 * 1024 * 1024;
  limits.maxCallDepth = 32;
  abap::GetdataOutcome out = abap::RunGetdata(lines, session, nullptr, limits);
  // A failed run hands back no lines; a good one only lines of 1024.
  if (out.status != abap::GetdataOutcome::Status::Ok && !out.datatab.empty()) std::abort();
  for (const std::string& line : out.datatab) {
    if (line.size() != 1024) std::abort();
  }
  return 0;
}
