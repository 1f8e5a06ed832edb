#include "remote/program_lines.h"

#include <cstring>

#include "remote/query_refusal.h"

namespace r3 {

void ProgramLines::Append(const char* text) {
  Line& line = lines_.emplace_back();
  std::size_t length = text == nullptr ? 0 : std::strlen(text);
  if (length > kSourceLineLength) length = kSourceLineLength;
  if (length > 0) std::memcpy(line.text, text, length);
  line.text[length] = '\0';
}

void ProgramLines::AppendBroken(const char* text) {
  const char* rest = text == nullptr ? "" : text;
  while (std::strlen(rest) > kSourceLineLength) {
    // The last blank that ends a line of at most 72 characters, past the
    // blanks the text starts with.
    std::size_t start = 0;
    while (rest[start] == ' ') ++start;
    std::size_t cut = kSourceLineLength;
    while (cut > start && rest[cut] != ' ') --cut;
    if (cut <= start) {
      throw QueryRefused("The query program would hold the word \"%.40s...\", which is longer than a "
                         "source line.",
                         rest + start);
    }
    Line& line = lines_.emplace_back();
    std::memcpy(line.text, rest, cut);
    line.text[cut] = '\0';
    rest += cut;
    while (*rest == ' ') ++rest;
  }
  if (*rest != '\0' || rest == text) Append(rest);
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
