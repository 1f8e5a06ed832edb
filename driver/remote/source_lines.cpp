// Composing source lines for the server.
#include "remote/source_lines.h"

#include <cstdio>
#include <cstring>

#include "interface/result_codes.h"

namespace r3 {
namespace {

// The quoted value that makes a long line unsafe to cut: from its opening
// quote on. Null when the line holds none.
const char* FindQuotedValue(const char* text, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) {
    if (text[i] == '\'' || text[i] == '`') return text + i;
  }
  return nullptr;
}

void ReportValueTooLong(char* errorText, const char* value, std::size_t length) {
  if (errorText == nullptr) return;
  constexpr int kShown = 160;
  int shown = length > kShown ? kShown : static_cast<int>(length);
  std::snprintf(errorText, kErrorTextSize,
                "R/3 error:\nValue too long for a program line\n"
                "The value %.*s%s does not fit in one %d-character source line.",
                shown, value, static_cast<std::size_t>(shown) < length ? "..." : "",
                static_cast<int>(kSourceLineLength));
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
    const char* value = FindQuotedValue(text, length);
    if (value != nullptr) {
      ReportValueTooLong(errorText, value, length - static_cast<std::size_t>(value - text));
      return SourceStatus::ValueTooLong;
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
