// Fuzz target: output tables of arbitrary content through the output reader.
// Whatever the lines hold, the reader must stay inside its buffers, end,
// hand out exactly as many values as it counts, and hand out each value as
// a plain reference decoder reads it from its line.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "remote/program_output_reader.h"
#include "rfc_api.h"

namespace {

std::string Trimmed(const std::string& line, std::size_t* lead) {
  std::size_t first = line.find_first_not_of(' ');
  *lead = first == std::string::npos ? line.size() : first;
  return first == std::string::npos ? "" : line.substr(first, line.find_last_not_of(' ') + 1 - first);
}

std::string TrailingTrimmed(const std::string& line) {
  std::size_t last = line.find_last_not_of(' ');
  return last == std::string::npos ? "" : line.substr(0, last + 1);
}

// The values of the table, read the simple way: each line trimmed of
// blanks, then item by item "<digits>:<that many characters>:". A value that
// runs past the line ends with the line, unless it reaches the line's full
// width with a length up to the longest spanning value: then it goes on
// with whole untrimmed lines and its colon follows it, on the next line
// when it ended with a line. Text without a ":" is one value, what follows
// its digits.
std::vector<std::string> ReferenceValues(ITAB_H table) {
  const std::size_t width = ItLeng(table) < 1024 ? ItLeng(table) : 1024;
  std::vector<std::string> raw;
  for (unsigned number = 1;; ++number) {
    const char* line = static_cast<const char*>(ItGetLine(table, number));
    if (line == nullptr) break;
    raw.emplace_back(line, width);
  }
  std::vector<std::string> values;
  std::size_t next = 0;  // the raw line after the current one
  std::string line;
  std::size_t lead = 0;
  std::size_t position = 0;
  for (;;) {
    if (position >= line.size()) {
      if (next >= raw.size()) break;
      line = Trimmed(raw[next++], &lead);
      position = 0;
      continue;
    }
    std::size_t digitsEnd = position;
    std::size_t declared = 0;
    for (; digitsEnd < line.size() && line[digitsEnd] >= '0' && line[digitsEnd] <= '9'; ++digitsEnd) {
      declared = std::min<std::size_t>(declared * 10 + static_cast<std::size_t>(line[digitsEnd] - '0'), 70000);
    }
    std::size_t colon = line.find(':', position);
    if (colon == std::string::npos) {
      values.push_back(line.substr(digitsEnd));
      position = line.size();
      continue;
    }
    std::size_t valueStart = colon + 1;
    std::size_t available = line.size() - valueStart;
    std::size_t column = lead + valueStart;
    if (declared < available) {
      values.push_back(line.substr(valueStart, declared));
      position = valueStart + declared + 1;
      continue;
    }
    if (!(width > 0 && declared <= r3::kLongestSpanningValue && column + declared >= width && column <= width)) {
      values.push_back(line.substr(valueStart));
      position = line.size();
      continue;
    }
    std::string value = raw[next - 1].substr(column);
    std::size_t remaining = declared - (width - column);
    bool endsWithLine = true;
    bool cut = false;
    position = line.size();
    while (remaining > 0) {
      if (next >= raw.size()) {
        cut = true;
        break;
      }
      const std::string& whole = raw[next++];
      std::size_t n = std::min(remaining, width);
      value += whole.substr(0, n);
      remaining -= n;
      endsWithLine = n == width;
      line = TrailingTrimmed(whole);
      lead = 0;
      position = n;
    }
    values.push_back(value);
    if (cut) {
      position = line.size();
      continue;
    }
    if (!endsWithLine) {
      if (position < line.size() && line[position] == ':') ++position;
      continue;
    }
    position = line.size();
    if (next < raw.size() && !raw[next].empty() && raw[next][0] == ':') {
      line = TrailingTrimmed(raw[next++]);
      lead = 0;
      position = 1;
    }
  }
  return values;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  // The first two bytes choose the maximum length, up to past three lines.
  int maxLength = (data[0] | (data[1] << 8)) % 3500;
  data += 2;
  size -= 2;

  ITAB_H table = ItCreate("KVR_DATA", 1024, 0, 0);
  if (table == ITAB_NULL) std::abort();
  // Lines are separated by newline bytes; a line longer than 1024 continues
  // on the next table line, as a server could send it.
  std::size_t start = 0;
  for (;;) {
    const void* newline = std::memchr(data + start, '\n', size - start);
    std::size_t end = newline == nullptr
                          ? size
                          : static_cast<std::size_t>(static_cast<const std::uint8_t*>(newline) - data);
    std::size_t at = start;
    do {
      char* line = static_cast<char*>(ItAppLine(table));
      std::size_t length = end - at < 1024 ? end - at : 1024;
      if (length > 0) std::memcpy(line, data + at, length);
      at += length;
    } while (at < end);
    if (end >= size) break;
    start = end + 1;
  }

  constexpr std::size_t kGuard = 16;
  std::vector<char> buffer(static_cast<std::size_t>(maxLength) + 1 + kGuard, '\x5a');
  const std::vector<std::string> reference = ReferenceValues(table);
  int count = 0;
  {
    r3::ProgramOutputReader reader(table, 1);
    int expected = reader.CountValues();
    if (static_cast<std::size_t>(expected) != reference.size()) std::abort();
    for (;;) {
      std::fill(buffer.begin(), buffer.end(), '\x5a');
      if (reader.ReadValue(buffer.data(), maxLength) != 1) break;
      ++count;
      if (count > expected) std::abort();
      // Every byte handed out is the line's byte at the item's place.
      std::string value = reference[static_cast<std::size_t>(count - 1)].substr(
          0, static_cast<std::size_t>(maxLength));
      if (std::memcmp(buffer.data(), value.data(), value.size()) != 0) std::abort();
      if (buffer[value.size()] != '\0') std::abort();
      // ... and nothing else was written.
      for (std::size_t i = value.size() + 1; i < buffer.size(); ++i) {
        if (buffer[i] != '\x5a') std::abort();
      }
    }
    if (count != expected) std::abort();
    if (reader.CountValues() != expected) std::abort();
  }
  for (std::size_t i = static_cast<std::size_t>(maxLength) + 1; i < buffer.size(); ++i) {
    if (buffer[i] != '\x5a') std::abort();
  }
  return 0;
}
