// Turning a generated program into the 72-character source lines the server
// compiles: from one text with CR LF line breaks (dictionary programs) or
// from lists of lines (query programs).
#pragma once

#include <cstddef>

namespace r3 {

// Width of an ABAP source line.
inline constexpr std::size_t kSourceLineLength = 72;

// Where the lines go: each call hands out storage for one more line of
// kSourceLineLength bytes (no NUL), or null when there is no storage.
class SourceLineSink {
 public:
  virtual char* AppendLine() noexcept = 0;

 protected:
  ~SourceLineSink() = default;
};

// An ordered list of source lines, walked from the first to the last.
class SourceLineList {
 public:
  // Calls visit for each line in order until it returns false; returns
  // false when a visit did.
  using Visitor = bool (*)(void* context, const char* line, std::size_t length);
  virtual bool ForEachLine(Visitor visit, void* context) const noexcept = 0;

 protected:
  ~SourceLineList() = default;
};

// A SourceLineList over an array of NUL-terminated texts.
class SourceLineArray final : public SourceLineList {
 public:
  SourceLineArray(const char* const* lines, std::size_t count) noexcept
      : lines_(lines), count_(count) {}
  bool ForEachLine(Visitor visit, void* context) const noexcept override;

 private:
  const char* const* lines_;
  std::size_t count_;
};

enum class SourceStatus {
  Ok,
  NoStorage,     // the sink had no storage for a line
  LineTooLong,   // a line holds program text past column 72
};

// Appends one line: its first 72 characters, filled with blanks. A longer
// line is cut when what lies past column 72 is only blanks and comment;
// otherwise cutting would change what the program does, so the line is
// refused and errorText (kErrorTextSize bytes, may be null) names what would
// be cut.
SourceStatus AppendSourceLine(SourceLineSink& sink, const char* text, std::size_t length,
                              char* errorText) noexcept;

// Appends the lines of text, cut at CR and LF; a run of line breaks counts
// as one, so empty lines vanish.
SourceStatus AppendProgramText(SourceLineSink& sink, const char* text, char* errorText) noexcept;

// Appends every line of list in order, an empty line as a line of blanks.
SourceStatus AppendLineList(SourceLineSink& sink, const SourceLineList& list,
                            char* errorText) noexcept;

}  // namespace r3
