// ProgramOutputReader: walks the items of the output lines. Reading and
// counting share one item walk, so that they always agree, and the walk
// stays inside the lines whatever the server sent.
#include "remote/program_output_reader.h"

#include <algorithm>
#include <cstring>

#include "remote/trim_blanks.h"

namespace r3 {
namespace {

// Where one item's value lies in a line and where the next item starts.
struct ItemSpan {
  std::size_t valueStart;
  std::size_t valueLength;
  std::size_t next;      // always beyond the item's start, at most the line length
  std::size_t declared;  // the item's length as written, capped past the line
  bool hasColon;
};

// The item at position (below length) of a trimmed line.
ItemSpan NextItem(const char* line, std::size_t length, std::size_t position) {
  std::size_t digitsEnd = position;
  std::size_t declared = 0;
  while (digitsEnd < length && line[digitsEnd] >= '0' && line[digitsEnd] <= '9') {
    // A length beyond any value only says "too long"; stop growing there so
    // the number cannot overflow.
    if (declared <= kLongestSpanningValue) {
      declared = declared * 10 + static_cast<std::size_t>(line[digitsEnd] - '0');
    }
    ++digitsEnd;
  }
  const void* colon = std::memchr(line + position, ':', length - position);
  if (colon == nullptr) {
    // Not an item: hand out what follows the digits and end the line.
    return {digitsEnd, length - digitsEnd, length, declared, false};
  }
  std::size_t colonAt = static_cast<std::size_t>(static_cast<const char*>(colon) - line);
  std::size_t valueStart = colonAt + 1;
  std::size_t available = length - valueStart;
  if (declared >= available) return {valueStart, available, length, declared, true};
  return {valueStart, declared, valueStart + declared + 1, declared, true};
}

// The common item, found without a search: its colon follows its digits and
// its value ends inside the line. Gives where the value starts and its
// length; false for any other item, which NextItem then takes apart. Both
// agree on every item this one accepts.
inline bool ShortItemAt(const char* line, std::size_t length, std::size_t position, std::size_t& valueStart,
                        std::size_t& valueLength) {
  std::size_t at = position;
  std::size_t declared = 0;
  // More than four digits would be a value longer than a line.
  const std::size_t digitsEnd = std::min(length, position + 5);
  while (at < digitsEnd && line[at] >= '0' && line[at] <= '9') {
    declared = declared * 10 + static_cast<std::size_t>(line[at] - '0');
    ++at;
  }
  if (at >= length || line[at] != ':') return false;
  valueStart = at + 1;
  if (declared >= length - valueStart) return false;
  valueLength = declared;
  return true;
}

std::size_t LineWidth(ITAB_H table) {
  unsigned width = ItLeng(table);
  return width > kOutputLineLength ? kOutputLineLength : width;
}

// Trims the line of table (width characters wide) with number lineNumber
// into dest (1025 bytes); false when there is no such line. *lead receives
// the number of leading blanks removed.
bool FetchLine(ITAB_H table, std::size_t width, std::uint32_t lineNumber, char* dest, std::size_t& length,
               std::size_t* lead) {
  const char* raw = static_cast<const char*>(ItGetLine(table, lineNumber));
  if (raw == nullptr) return false;
  std::size_t first = 0;
  while (first < width && raw[first] == ' ') ++first;
  *lead = first;
  length = TrimBlanks(raw, width, dest);
  return true;
}

// Copies the line with number lineNumber into dest with its leading blanks
// (the continuation of a long value), without its trailing ones.
bool FetchContinuation(ITAB_H table, std::size_t width, std::uint32_t lineNumber, char* dest,
                       std::size_t& length) {
  const char* raw = static_cast<const char*>(ItGetLine(table, lineNumber));
  if (raw == nullptr) return false;
  std::memcpy(dest, raw, width);
  while (width > 0 && dest[width - 1] == ' ') --width;
  dest[width] = '\0';
  length = width;
  return true;
}

// The reading position in the table: the current line, trimmed.
struct Cursor {
  ITAB_H table;
  char* line;  // kOutputLineLength + 1 bytes
  std::uint32_t lineNumber;
  std::uint32_t position;
  std::uint32_t length;
  std::uint32_t lead;  // leading blanks removed from the current line
  std::size_t width;   // of the table's lines; 0 until the first line is read
};

// Copies n characters of the current line from `from` on, the blanks that
// pad it to its width included, into dest as far as limit allows.
void Take(const Cursor& cursor, std::size_t from, std::size_t n, char* dest, std::size_t limit,
          std::size_t& copied) {
  const std::size_t room = copied < limit ? limit - copied : 0;
  const std::size_t wanted = n < room ? n : room;
  if (dest != nullptr) {
    const std::size_t inLine = from >= cursor.length ? 0 : std::min(wanted, cursor.length - from);
    std::memcpy(dest + copied, cursor.line + from, inLine);
    if (wanted > inLine) std::memset(dest + copied + inLine, ' ', wanted - inLine);
  }
  copied += wanted;
}

// Moves to the next line, trimmed, or with continuation set as it stands.
bool NextLine(Cursor& cursor, bool continuation = false) {
  std::size_t length = 0;
  std::size_t lead = 0;
  // The line width is the table's, the same for all its lines: asked once.
  if (cursor.width == 0) cursor.width = LineWidth(cursor.table);
  bool fetched = continuation
                     ? FetchContinuation(cursor.table, cursor.width, cursor.lineNumber + 1, cursor.line, length)
                     : FetchLine(cursor.table, cursor.width, cursor.lineNumber + 1, cursor.line, length, &lead);
  if (!fetched) return false;
  ++cursor.lineNumber;
  cursor.position = 0;
  cursor.length = static_cast<std::uint32_t>(length);
  cursor.lead = static_cast<std::uint32_t>(lead);
  return true;
}

// True when the item is a long value that the program wrote on to the end
// of the line: it goes on in the following lines, or it ends with the line
// and its colon opens the next one.
bool SpansLines(const Cursor& cursor, const ItemSpan& item, std::size_t width) {
  std::size_t column = cursor.lead + item.valueStart;
  return width > 0 && item.hasColon && item.declared <= kLongestSpanningValue && column + item.declared >= width &&
         column <= width;
}

// Reads the value of a spanning item: the rest of this line to its width,
// then whole lines, then its end and the colon after it (on the next line
// when the value ended with a line).
void ReadSpanningValue(Cursor& cursor, const ItemSpan& item, char* dest, std::size_t limit,
                       std::size_t& copied) {
  const std::size_t width = cursor.width;
  std::size_t remaining = item.declared;
  std::size_t first = width - (cursor.lead + item.valueStart);
  Take(cursor, item.valueStart, first, dest, limit, copied);
  remaining -= first;
  cursor.position = cursor.length;
  bool endsWithLine = true;
  while (remaining > 0) {
    if (!NextLine(cursor, true)) {
      cursor.position = cursor.length;
      return;
    }
    std::size_t n = remaining < width ? remaining : width;
    Take(cursor, 0, n, dest, limit, copied);
    remaining -= n;
    cursor.position = static_cast<std::uint32_t>(n);
    endsWithLine = n == width;
  }
  if (!endsWithLine) {
    if (cursor.position < cursor.length && cursor.line[cursor.position] == ':') ++cursor.position;
    return;
  }
  // The value ended with its line: its colon opens the next one.
  cursor.position = cursor.length;
  const char* next = static_cast<const char*>(ItGetLine(cursor.table, cursor.lineNumber + 1));
  if (next != nullptr && width > 0 && next[0] == ':') {
    NextLine(cursor, true);
    cursor.position = 1;
  }
}

// Hands out the next value into dest (null: only walks); false at the end.
bool NextValue(Cursor& cursor, char* dest, std::size_t limit, std::size_t& copied) {
  copied = 0;
  if (cursor.table == ITAB_NULL) return false;
  while (cursor.lineNumber == 0 || cursor.position >= cursor.length) {
    if (!NextLine(cursor)) return false;
  }
  ItemSpan item = NextItem(cursor.line, cursor.length, cursor.position);
  if (SpansLines(cursor, item, cursor.width)) {
    ReadSpanningValue(cursor, item, dest, limit, copied);
    return true;
  }
  Take(cursor, item.valueStart, item.valueLength, dest, limit, copied);
  cursor.position = static_cast<std::uint32_t>(item.next);
  return true;
}

}  // namespace

ProgramOutputReader::ProgramOutputReader(ITAB_H table, int ownsTable) noexcept
    : ownsTable_(ownsTable), lineNumber_(0), position_(0), lineLength_(0), lead_(0), valueCount_(-1),
      width_(0), table_(table) {
  line_[0] = '\0';
}

ProgramOutputReader::~ProgramOutputReader() {
  if (ownsTable_ != 0 && table_ != ITAB_NULL) ItDelete(table_);
}

int ProgramOutputReader::ReadValue(char* dest, int maxLength) noexcept {
  // Most values are short items inside the current line: taken here at once.
  std::size_t valueStart = 0;
  std::size_t valueLength = 0;
  if (lineNumber_ != 0 && position_ < lineLength_ &&
      ShortItemAt(line_, lineLength_, position_, valueStart, valueLength)) {
    if (dest != nullptr) {
      const std::size_t limit = maxLength < 0 ? 0 : static_cast<std::size_t>(maxLength);
      const std::size_t n = valueLength < limit ? valueLength : limit;
      std::memcpy(dest, line_ + valueStart, n);
      dest[n] = '\0';
      lastLength_ = n;
    }
    position_ = static_cast<std::uint32_t>(valueStart + valueLength + 1);
    return 1;
  }
  Cursor cursor{table_, line_, lineNumber_, position_, lineLength_, lead_, width_};
  std::size_t limit = maxLength < 0 ? 0 : static_cast<std::size_t>(maxLength);
  std::size_t copied = 0;
  // NextValue writes nothing into dest when it answers false.
  bool read = NextValue(cursor, dest, limit, copied);
  lineNumber_ = cursor.lineNumber;
  position_ = cursor.position;
  lineLength_ = cursor.length;
  lead_ = cursor.lead;
  width_ = cursor.width;
  if (!read) return 0;
  if (dest != nullptr) {
    dest[copied] = '\0';
    lastLength_ = copied;
  }
  return 1;
}

int ProgramOutputReader::CountValues() noexcept {
  if (valueCount_ != -1 || table_ == ITAB_NULL) return valueCount_;
  char line[kOutputLineLength + 1];
  Cursor cursor{table_, line, 0, 0, 0, 0, width_};
  std::int32_t count = 0;
  std::size_t copied = 0;
  while (NextValue(cursor, nullptr, 0, copied)) ++count;
  valueCount_ = count;
  return valueCount_;
}

}  // namespace r3
