// The pattern values of the record selection: a string value that carries a
// pattern keyword asks for a pattern match, and the text after the keyword
// becomes the pattern of LIKE (a select's where clause) or of CP and NP (a
// comparison in the program), so that it means the same in both.
#pragma once

#include "query/abap_literal.h"

namespace r3 {

// The pattern keywords a string value may carry. After VELDRIX_LIKE "*" is
// any run of characters, "?" any one character, and a backslash takes the
// character after it as it is; after VELDRIX_STARTWITH every character is
// itself and any run may follow. Every other character, "%", "_", "#" and
// "+" too, is itself, in its letter case.
inline constexpr const char kLikeKeyword[] = "VELDRIX_LIKE";
inline constexpr const char kStartWithKeyword[] = "VELDRIX_STARTWITH";

// The escape character of the patterns, and the addition that declares it
// for LIKE.
inline constexpr char kPatternEscape = '#';
inline constexpr const char kLikeEscapeLine[] = "ESCAPE '#'";

// The two pattern syntaxes. Like: "%" any run, "_" any one character, and a
// "%", "_" or "#" that is itself written after "#" (the pattern then needs
// the ESCAPE addition). Compare: "*" any run, "+" any one character; CP
// ignores letter case, so every letter is written after "#", which makes it
// compare as it is, and so are a "*", "+" or "#" that is itself.
enum class PatternSyntax { Like, Compare };

// A pattern as a literal of the program.
struct PatternLiteral {
  char text[kLiteralMax + 1];
  bool escaped;   // Like: holds escapes, so LIKE needs kLikeEscapeLine
  bool complete;  // false: longer than kLiteralMax characters, and cut
};

// When literal (made by FormatAbapLiteral) holds a pattern keyword, writes
// the pattern of the text after it into out in the syntax given and returns
// true; otherwise copies literal into out.text and returns false. Quotes stay
// doubled inside the pattern literal.
bool ConvertPatternValue(const char* literal, PatternSyntax syntax, PatternLiteral& out) noexcept;

}  // namespace r3
