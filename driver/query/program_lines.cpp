#include "query/program_lines.h"

#include <cstring>

namespace r3 {

void ProgramLines::Append(const char* text) {
  Line& line = lines_.emplace_back();
  std::size_t length = text == nullptr ? 0 : std::strlen(text);
  if (length > kSourceLineLength) length = kSourceLineLength;
  if (length > 0) std::memcpy(line.text, text, length);
  line.text[length] = '\0';
}

void ProgramLines::MoveFrom(ProgramLines& source) noexcept {
  lines_.splice(lines_.end(), source.lines_);
}

bool ProgramLines::ForEachLine(Visitor visit, void* context) const noexcept {
  for (const Line& line : lines_) {
    if (!visit(context, line.text, std::strlen(line.text))) return false;
  }
  return true;
}

}  // namespace r3
