// ProgramLines: an ordered list of generated ABAP source lines. A line holds
// at most 72 characters, the width of an ABAP source line; the runner sends
// the lists of a query program as they stand.
#pragma once

#include <cstddef>
#include <list>

#include "frame/driver_heap.h"
#include "remote/source_lines.h"

namespace r3 {

struct ProgramLines : HeapObject, SourceLineList {
  struct Line {
    char text[kSourceLineLength + 1];
  };

  ProgramLines() noexcept = default;
  ProgramLines(const ProgramLines&) = delete;
  ProgramLines& operator=(const ProgramLines&) = delete;
  virtual ~ProgramLines() = default;

  // Appends text at the end, cut to its first 72 characters; an empty text
  // is an empty line. Throws std::bad_alloc when the heap refuses.
  void Append(const char* text);

  // Appends text, a statement or a part of one that holds no literal: as
  // one line when it fits, else broken at blanks over as many lines as it
  // needs, so that no name is cut. A word longer than a source line cannot
  // be broken: it is refused with QueryRefused. Throws std::bad_alloc when
  // the heap refuses.
  void AppendBroken(const char* text);

  // Moves every line of source to the end of this list without copying;
  // source is empty afterwards.
  void MoveFrom(ProgramLines& source) noexcept;

  // Removes and frees every line.
  void Clear() noexcept { lines_.clear(); }

  std::size_t Count() const noexcept { return lines_.size(); }
  bool Empty() const noexcept { return lines_.empty(); }

  bool ForEachLine(Visitor visit, void* context) const noexcept override;

  using const_iterator = std::list<Line, HeapAllocator<Line>>::const_iterator;
  const_iterator begin() const noexcept { return lines_.begin(); }
  const_iterator end() const noexcept { return lines_.end(); }

 private:
  std::list<Line, HeapAllocator<Line>> lines_;
};

}  // namespace r3
