// Fuzz target: output tables of arbitrary content through the output reader.
// Whatever the lines hold, the reader must stay inside its buffers, end, and
// hand out exactly as many values as it counts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "remote/program_output_reader.h"
#include "rfc_api.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  // The first two bytes choose the maximum length, up to past a whole line.
  int maxLength = (data[0] | (data[1] << 8)) % 1100;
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
  int count = 0;
  {
    r3::ProgramOutputReader reader(table, 1);
    int expected = reader.CountValues();
    while (reader.ReadValue(buffer.data(), maxLength) == 1) {
      ++count;
      if (std::strlen(buffer.data()) > static_cast<std::size_t>(maxLength)) std::abort();
      if (count > expected) std::abort();
    }
    if (count != expected) std::abort();
    if (reader.CountValues() != expected) std::abort();
  }
  for (std::size_t i = static_cast<std::size_t>(maxLength) + 1; i < buffer.size(); ++i) {
    if (buffer[i] != '\x5a') std::abort();
  }
  return 0;
}
