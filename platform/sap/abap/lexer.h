// The lexer: source lines to tokens, and tokens to statements with the
// colon chains expanded. Each element of the source is one line; a CR or
// LF inside it is an ordinary character.
#pragma once

#include <string>
#include <vector>

namespace abap {

enum class TokKind {
  Word,    // names, keywords, numbers, operators; upper case
  Text,    // 'text literal' (content, quotes removed)
  String,  // `string literal`
  Period, Comma, Colon, LParen, RParen, Plus,
};

struct Token {
  TokKind kind = TokKind::Word;
  std::string text;
  int line = 0;
  bool glued = false;  // no blank between this token and the one before
};

// One statement: the tokens between two periods, a chain prefix prepended.
struct Sentence {
  std::vector<Token> tokens;
  int line = 0;  // line of its first token
};

// Throws CompileError for an unclosed literal or a misplaced comma/colon.
std::vector<Token> Lex(const std::vector<std::string>& source);
std::vector<Sentence> SplitSentences(const std::vector<Token>& tokens);

}  // namespace abap
