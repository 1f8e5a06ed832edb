#include "query/output_count.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>

#include "interface/result_codes.h"
#include "model/query_state.h"
#include "model/row_set.h"
#include "remote/program_output_reader.h"

namespace r3 {
namespace {

// The count as the program writes it: decimal digits only, at most the
// largest count a row set holds. False for anything else ("-1", "abc",
// an empty value).
bool ParseRecordCount(const char* text, std::uint32_t& count) {
  if (*text == '\0') return false;
  std::uint64_t value = 0;
  for (const char* c = text; *c != '\0'; ++c) {
    if (*c < '0' || *c > '9') return false;
    value = value * 10 + static_cast<std::uint64_t>(*c - '0');
    if (value > UINT32_MAX) return false;
  }
  count = static_cast<std::uint32_t>(value);
  return true;
}

// Drops the output's reader and writes why into errorText.
Result Incomplete(QueryState& state, char* errorText, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
Result Incomplete(QueryState& state, char* errorText, const char* format, ...) {
  HeapDelete(state.outputReader);
  state.outputReader = nullptr;
  state.rowSet->recordCount = 0;
  if (errorText != nullptr) {
    int used = std::snprintf(errorText, kErrorTextSize, "The server's output is incomplete: ");
    va_list args;
    va_start(args, format);
    std::vsnprintf(errorText + used, kErrorTextSize - static_cast<std::size_t>(used), format, args);
    va_end(args);
  }
  return kFailed;
}

}  // namespace

Result TakeRecordCount(QueryState& state, char* errorText) noexcept {
  ProgramOutputReader& reader = *state.outputReader;
  // Room for any count a row set holds with leading zeros, and one more
  // character to tell a longer value.
  constexpr int kLongestCount = 30;
  char first[kLongestCount + 1];
  if (!reader.ReadValue(first, kLongestCount)) {
    return Incomplete(state, errorText, "it holds no record count.");
  }
  std::uint32_t count = 0;
  if (reader.LastLength() == kLongestCount || !ParseRecordCount(first, count)) {
    return Incomplete(state, errorText, "its record count \"%.20s\" is not a number of records.", first);
  }
  const std::uint64_t columns = state.rowSet->DescriptionCount();
  const std::uint64_t values = static_cast<std::uint64_t>(reader.CountValues() - 1);
  if (reader.MetBrokenItem()) return Incomplete(state, errorText, "a value in it is cut or garbled.");
  if (values != count * columns) {
    return Incomplete(state, errorText, "%u records of %u values need %llu values, it holds %llu.", count,
                      static_cast<unsigned>(columns), static_cast<unsigned long long>(count * columns),
                      static_cast<unsigned long long>(values));
  }
  state.rowSet->recordCount = count;
  return kOk;
}

}  // namespace r3
