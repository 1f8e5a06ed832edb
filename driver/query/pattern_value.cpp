#include "query/pattern_value.h"

#include <cstring>

namespace r3 {
namespace {

// One part of a pattern: a wildcard, or a character that stands for itself.
enum class Part { AnyRun, AnyOne, Itself };

// The text after a keyword up to the literal's closing quote, split into
// parts in order. A doubled quote is one quote that stands for itself.
template <typename Visit>
void ForEachPart(const char* begin, const char* end, bool startWith, Visit visit) {
  for (const char* c = begin; c < end; ++c) {
    char ch = *c;
    if (!startWith && ch == '\\') {
      if (++c == end) break;  // a backslash at the end takes nothing
      ch = *c;
    } else if (!startWith && ch == '*') {
      visit(Part::AnyRun, '\0');
      continue;
    } else if (!startWith && ch == '?') {
      visit(Part::AnyOne, '\0');
      continue;
    }
    if (ch == '\'' && c + 1 < end && c[1] == '\'') ++c;
    visit(Part::Itself, ch);
  }
  if (startWith) visit(Part::AnyRun, '\0');
}

// CP compares letters without regard to case unless they follow the escape
// character; bytes above 127 are escaped as well, since the code page decides
// which of them are letters.
bool HasLetterCase(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u >= 0x80;
}

struct PatternWriter {
  PatternLiteral& out;
  int length = 0;
  void Put(char c) {
    if (length < kLiteralMax) {
      out.text[length++] = c;
      out.text[length] = '\0';
    } else {
      out.complete = false;
    }
  }
  void PutItself(char c, bool escape) {
    if (escape) Put(kPatternEscape);
    Put(c);
    if (c == '\'') Put('\'');
  }
};

}  // namespace

bool ConvertPatternValue(const char* literal, PatternSyntax syntax, PatternLiteral& out) noexcept {
  out.text[0] = '\0';
  out.escaped = false;
  out.complete = true;
  PatternWriter writer{out};
  const char* like = std::strstr(literal, kLikeKeyword);
  const char* start = like == nullptr ? std::strstr(literal, kStartWithKeyword) : nullptr;
  if (like == nullptr && start == nullptr) {
    for (const char* c = literal; *c != '\0'; ++c) writer.Put(*c);
    return false;
  }
  const char* begin = like != nullptr ? like + std::strlen(kLikeKeyword) : start + std::strlen(kStartWithKeyword);
  const char* end = begin + std::strlen(begin);
  if (end > begin && end[-1] == '\'') --end;  // the literal's closing quote
  const bool startWith = like == nullptr;

  if (syntax == PatternSyntax::Like) {
    // Escapes only where a "%" or "_" stands for itself: without ESCAPE, "#"
    // is an ordinary character.
    ForEachPart(begin, end, startWith, [&](Part part, char c) {
      if (part == Part::Itself && (c == '%' || c == '_')) out.escaped = true;
    });
  }
  const bool likeSyntax = syntax == PatternSyntax::Like;
  writer.Put('\'');
  ForEachPart(begin, end, startWith, [&](Part part, char c) {
    switch (part) {
      case Part::AnyRun: writer.Put(likeSyntax ? '%' : '*'); break;
      case Part::AnyOne: writer.Put(likeSyntax ? '_' : '+'); break;
      case Part::Itself:
        if (likeSyntax) {
          writer.PutItself(c, out.escaped && (c == '%' || c == '_' || c == kPatternEscape));
        } else {
          writer.PutItself(c, c == '*' || c == '+' || c == kPatternEscape || HasLetterCase(c));
        }
        break;
    }
  });
  writer.Put('\'');
  return true;
}

}  // namespace r3
