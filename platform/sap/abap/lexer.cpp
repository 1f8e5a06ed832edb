// Tokens of ABAP source: blanks separate words; '.', ',', ':', '(', ')' and
// '+' stand for themselves; literals keep their case, words are upper case.
#include "abap/lexer.h"

#include <cctype>

#include "abap/errors.h"

namespace abap {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool EndsWord(char c) {
  return IsBlank(c) || c == '.' || c == ',' || c == ':' || c == '\'' || c == '"' || c == '`' ||
         c == '(' || c == ')' || c == '+';
}

}  // namespace

std::vector<Token> Lex(const std::vector<std::string>& source) {
  std::vector<Token> out;
  for (size_t ln = 0; ln < source.size(); ++ln) {
    const std::string& s = source[ln];
    int line = static_cast<int>(ln) + 1;
    if (!s.empty() && s[0] == '*') continue;
    bool glued = false;
    size_t i = 0;
    while (i < s.size()) {
      char c = s[i];
      if (IsBlank(c)) {
        glued = false;
        ++i;
        continue;
      }
      if (c == '"') break;
      Token t;
      t.line = line;
      t.glued = glued;
      if (c == '\'' || c == '`') {
        char q = c;
        std::string content;
        size_t j = i + 1;
        bool closed = false;
        while (j < s.size()) {
          if (s[j] == q) {
            if (j + 1 < s.size() && s[j + 1] == q) {
              content.push_back(q);
              j += 2;
              continue;
            }
            closed = true;
            ++j;
            break;
          }
          // A literal ends on its line: a line break inside one is refused.
          if (s[j] == '\r' || s[j] == '\n') {
            throw CompileError{line, "literals that take up more than one line are not permitted"};
          }
          content.push_back(s[j++]);
        }
        if (!closed) {
          throw CompileError{line, std::string("literal not closed: ") + q + content};
        }
        t.kind = q == '\'' ? TokKind::Text : TokKind::String;
        t.text = content;
        i = j;
      } else if (c == '.' || c == ',' || c == ':' || c == '(' || c == ')' || c == '+') {
        t.kind = c == '.' ? TokKind::Period
               : c == ',' ? TokKind::Comma
               : c == ':' ? TokKind::Colon
               : c == '(' ? TokKind::LParen
               : c == ')' ? TokKind::RParen
                          : TokKind::Plus;
        t.text = std::string(1, c);
        ++i;
      } else {
        size_t j = i;
        while (j < s.size() && !EndsWord(s[j])) ++j;
        t.kind = TokKind::Word;
        for (size_t k = i; k < j; ++k) t.text.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(s[k]))));
        i = j;
      }
      out.push_back(std::move(t));
      glued = true;
    }
  }
  return out;
}

std::vector<Sentence> SplitSentences(const std::vector<Token>& tokens) {
  std::vector<Sentence> out;
  std::vector<Token> prefix, part;
  bool chained = false;
  int depth = 0;
  auto emit = [&]() {
    if (part.empty()) {
      if (chained) return;  // "a, ." : an empty chain element adds nothing
      if (prefix.empty()) return;
    }
    Sentence s;
    s.tokens = prefix;
    s.tokens.insert(s.tokens.end(), part.begin(), part.end());
    if (s.tokens.empty()) return;
    s.line = part.empty() ? s.tokens.front().line : part.front().line;
    out.push_back(std::move(s));
  };
  for (const Token& t : tokens) {
    switch (t.kind) {
      case TokKind::Period:
        if (depth != 0) throw CompileError{t.line, "unbalanced parentheses before \".\""};
        emit();
        prefix.clear();
        part.clear();
        chained = false;
        break;
      case TokKind::Colon:
        if (chained) throw CompileError{t.line, "a second \":\" in one chained statement"};
        if (depth != 0) throw CompileError{t.line, "\":\" inside parentheses"};
        prefix = part;
        part.clear();
        chained = true;
        break;
      case TokKind::Comma:
        if (depth > 0) {
          part.push_back(t);
          break;
        }
        if (!chained) throw CompileError{t.line, "comma without preceding colon"};
        emit();
        part.clear();
        break;
      default:
        if (t.kind == TokKind::LParen) ++depth;
        if (t.kind == TokKind::RParen) --depth;
        if (depth < 0) throw CompileError{t.line, "\")\" without \"(\""};
        part.push_back(t);
        break;
    }
  }
  if (!part.empty() || chained) {
    int line = !part.empty() ? part.back().line : (prefix.empty() ? 0 : prefix.back().line);
    throw CompileError{line, "the last statement is not concluded by a period"};
  }
  return out;
}

}  // namespace abap
