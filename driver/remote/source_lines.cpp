// Composing source lines for the server.
#include "remote/source_lines.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "interface/result_codes.h"

namespace r3 {
namespace {

// Where the part of a line past column 72 starts to hold program text: the
// first character there that is neither a blank nor comment, lexed as the
// server does (literals in '...' and `...` where a doubled quote stays in
// the literal, a " comment outside a literal, a * comment line). -1 when
// that part holds only blanks and comment text, so that cutting it changes
// nothing.
std::ptrdiff_t FindTextPastLine(const char* text, std::size_t length) {
  if (length > 0 && text[0] == '*') return -1;
  char quote = '\0';  // the quote of the literal we are in
  for (std::size_t i = 0; i < length; ++i) {
    char c = text[i];
    bool pastLine = i >= kSourceLineLength;
    if (quote != '\0') {
      if (pastLine) return static_cast<std::ptrdiff_t>(i);
      // A doubled quote closes and reopens the literal, so it stays inside.
      if (c == quote) quote = '\0';
      continue;
    }
    if (c == '"') return -1;
    if (pastLine && c != ' ') return static_cast<std::ptrdiff_t>(i);
    if (c == '\'' || c == '`') quote = c;
  }
  return -1;
}

void ReportLineTooLong(char* errorText, const char* text, std::size_t length) {
  if (errorText == nullptr) return;
  constexpr int kShown = 150;
  const char* cut = text + kSourceLineLength;
  std::size_t cutLength = length - kSourceLineLength;
  int shown = cutLength > kShown ? kShown : static_cast<int>(cutLength);
  std::snprintf(errorText, kErrorTextSize,
                "R/3 error:\nProgram line too long\n"
                "A %d-character source line would lose: %.*s%s",
                static_cast<int>(kSourceLineLength), shown, cut,
                static_cast<std::size_t>(shown) < cutLength ? "..." : "");
}

struct ListContext {
  SourceLineSink* sink;
  char* errorText;
  SourceStatus status;
};

bool AppendVisited(void* context, const char* line, std::size_t length) {
  auto* state = static_cast<ListContext*>(context);
  state->status = AppendSourceLine(*state->sink, line, length, state->errorText);
  return state->status == SourceStatus::Ok;
}

}  // namespace

bool SourceLineArray::ForEachLine(Visitor visit, void* context) const noexcept {
  for (std::size_t i = 0; i < count_; ++i) {
    const char* line = lines_[i] == nullptr ? "" : lines_[i];
    if (!visit(context, line, std::strlen(line))) return false;
  }
  return true;
}

SourceStatus AppendSourceLine(SourceLineSink& sink, const char* text, std::size_t length,
                              char* errorText) noexcept {
  if (length > kSourceLineLength) {
    if (FindTextPastLine(text, length) >= 0) {
      ReportLineTooLong(errorText, text, length);
      return SourceStatus::LineTooLong;
    }
    length = kSourceLineLength;
  }
  char* line = sink.AppendLine();
  if (line == nullptr) return SourceStatus::NoStorage;
  if (length > 0) std::memcpy(line, text, length);
  std::memset(line + length, ' ', kSourceLineLength - length);
  return SourceStatus::Ok;
}

SourceStatus AppendProgramText(SourceLineSink& sink, const char* text, char* errorText) noexcept {
  if (text == nullptr) return SourceStatus::Ok;
  const char* cursor = text;
  while (*cursor != '\0') {
    while (*cursor == '\r' || *cursor == '\n') ++cursor;
    if (*cursor == '\0') break;
    std::size_t length = std::strcspn(cursor, "\r\n");
    SourceStatus status = AppendSourceLine(sink, cursor, length, errorText);
    if (status != SourceStatus::Ok) return status;
    cursor += length;
  }
  return SourceStatus::Ok;
}

SourceStatus AppendLineList(SourceLineSink& sink, const SourceLineList& list,
                            char* errorText) noexcept {
  ListContext context{&sink, errorText, SourceStatus::Ok};
  list.ForEachLine(&AppendVisited, &context);
  return context.status;
}

}  // namespace r3
