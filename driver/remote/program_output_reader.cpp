// ProgramOutputReader: walks the items of the output lines. Reading and
// counting share one item walk, so that they always agree, and the walk
// stays inside the trimmed line whatever the server sent.
#include "remote/program_output_reader.h"

#include <cstring>

#include "remote/trim_blanks.h"

namespace r3 {
namespace {

// Where one item's value lies in a line and where the next item starts.
struct ItemSpan {
  std::size_t valueStart;
  std::size_t valueLength;
  std::size_t next;  // always beyond the item's start, at most the line length
};

// The item at position (below length) of a trimmed line.
ItemSpan NextItem(const char* line, std::size_t length, std::size_t position) {
  std::size_t digitsEnd = position;
  std::size_t declared = 0;
  while (digitsEnd < length && line[digitsEnd] >= '0' && line[digitsEnd] <= '9') {
    // Any length beyond the line means "the rest of the line"; stop growing
    // there so the number cannot overflow.
    if (declared <= length) declared = declared * 10 + static_cast<std::size_t>(line[digitsEnd] - '0');
    ++digitsEnd;
  }
  const void* colon = std::memchr(line + position, ':', length - position);
  if (colon == nullptr) {
    // Not an item: hand out what follows the digits and end the line.
    return {digitsEnd, length - digitsEnd, length};
  }
  std::size_t colonAt = static_cast<std::size_t>(static_cast<const char*>(colon) - line);
  std::size_t valueStart = colonAt + 1;
  std::size_t available = length - valueStart;
  if (declared >= available) return {valueStart, available, length};
  return {valueStart, declared, valueStart + declared + 1};
}

// Trims the line of table with number lineNumber into dest (1025 bytes);
// false when there is no such line.
bool FetchLine(ITAB_H table, std::uint32_t lineNumber, char* dest, std::size_t& length) {
  const char* raw = static_cast<const char*>(ItGetLine(table, lineNumber));
  if (raw == nullptr) return false;
  unsigned width = ItLeng(table);
  if (width > kOutputLineLength) width = kOutputLineLength;
  length = TrimBlanks(raw, width, dest);
  return true;
}

}  // namespace

ProgramOutputReader::ProgramOutputReader(ITAB_H table, int ownsTable) noexcept
    : ownsTable_(ownsTable), lineNumber_(0), position_(0), lineLength_(0), valueCount_(-1),
      table_(table) {
  line_[0] = '\0';
}

ProgramOutputReader::~ProgramOutputReader() {
  if (ownsTable_ != 0 && table_ != ITAB_NULL) ItDelete(table_);
}

int ProgramOutputReader::ReadValue(char* dest, int maxLength) noexcept {
  if (table_ == ITAB_NULL) return 0;
  while (lineNumber_ == 0 || position_ >= lineLength_) {
    std::size_t length = 0;
    if (!FetchLine(table_, lineNumber_ + 1, line_, length)) return 0;
    ++lineNumber_;
    position_ = 0;
    lineLength_ = static_cast<std::uint32_t>(length);
  }
  ItemSpan item = NextItem(line_, lineLength_, position_);
  std::size_t copy = item.valueLength;
  std::size_t limit = maxLength < 0 ? 0 : static_cast<std::size_t>(maxLength);
  if (copy > limit) copy = limit;
  if (dest != nullptr) {
    if (copy > 0) std::memcpy(dest, line_ + item.valueStart, copy);
    dest[copy] = '\0';
  }
  position_ = static_cast<std::uint32_t>(item.next);
  return 1;
}

int ProgramOutputReader::CountValues() noexcept {
  if (valueCount_ != -1 || table_ == ITAB_NULL) return valueCount_;
  char line[kOutputLineLength + 1];
  std::int32_t count = 0;
  std::size_t length = 0;
  for (std::uint32_t number = 1; FetchLine(table_, number, line, length); ++number) {
    for (std::size_t position = 0; position < length; ++count) {
      position = NextItem(line, length, position).next;
    }
  }
  valueCount_ = count;
  return valueCount_;
}

}  // namespace r3
