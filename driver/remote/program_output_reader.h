// Reading a generated program's output back value by value.
//
// The output table holds 1024-character lines, blank padded, whose content
// is a run of items "<length>:<value>:" (the length in decimal, no digits for
// an empty value; the value is not escaped and may hold ":"). A short item
// stands within one line. A long value (up to kLongestSpanningValue
// characters) may run to the end of a line and go on in the next ones: its
// characters fill each line to its full width, blanks included (also at the
// start of a line it goes on in), and the colon follows its last character,
// at the start of the next line when the value ended with a line. A caller
// sees one stream of values across the lines.
#pragma once

#include <cstddef>
#include <cstdint>

#include "frame/driver_heap.h"
#include "rfc_api.h"

namespace r3 {

inline constexpr unsigned kOutputLineLength = 1024;

// Longest value that may span lines; longer lengths are taken as malformed.
inline constexpr std::size_t kLongestSpanningValue = 65535;

class ProgramOutputReader : public HeapObject {
 public:
  // Reads table; when ownsTable is nonzero the reader deletes the table when
  // it is destroyed.
  ProgramOutputReader(ITAB_H table, int ownsTable) noexcept;
  virtual ~ProgramOutputReader();
  ProgramOutputReader(const ProgramOutputReader&) = delete;
  ProgramOutputReader& operator=(const ProgramOutputReader&) = delete;

  // Copies the next value, cut to maxLength characters, into dest (which
  // holds maxLength + 1 bytes) and returns true; returns false, leaving dest
  // alone, when the table has no further line. Whatever the lines hold, it
  // reads only inside the table: an item without ":", or whose length runs
  // past its line's end without reaching the line's width, gives what the
  // line holds and ends that line.
  bool ReadValue(char* dest, int maxLength) noexcept;

  // Characters the last ReadValue that answered true put into dest (without
  // the NUL), so that its caller need not count them again.
  std::size_t LastLength() const noexcept { return lastLength_; }

  // The number of items in the whole table, computed once; -1 without a
  // table. It does not move the reading position, and it counts exactly the
  // values ReadValue hands out.
  int CountValues() noexcept;

  // True once reading or counting met an item that is not whole: no colon
  // right after its length, a value without its closing colon, a long value
  // whose following lines are missing. Such an output was cut or garbled
  // on its way; the values handed out for it are not the server's.
  bool MetBrokenItem() const noexcept { return broken_; }

 private:
  std::int32_t ownsTable_;
  std::uint32_t lineNumber_;
  std::uint32_t position_;
  std::uint32_t lineLength_;
  std::uint32_t lead_;  // leading blanks of the current line
  std::int32_t valueCount_;
  std::size_t width_;  // of the table's lines, once a line was read; 0 before
  std::size_t lastLength_ = 0;
  bool broken_ = false;
  ITAB_H table_;
  char line_[kOutputLineLength + 1];
};

}  // namespace r3
