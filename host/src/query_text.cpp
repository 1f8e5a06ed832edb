#include "query_text.h"

#include <cctype>
#include <string_view>

#include "driver_error.h"

namespace host {
namespace {

constexpr std::string_view kOperatorCharacters = "!<>=";
constexpr const char* kSelectionForm = "a selection reads FIELD = VALUE (or !=, <>, <, <=, >, >=)";
constexpr const char* kLinkForm = "a link reads FROM.FIELD = TO.FIELD (or *=, <, <=, >, >=, !=, <>)";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string Trim(const std::string& text) {
  std::size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string::npos) return "";
  std::size_t end = text.find_last_not_of(" \t");
  return text.substr(begin, end - begin + 1);
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// One character of a value typed without quotes, and whether a backslash
// took it as it is.
struct Letter {
  char c;
  bool escaped;
};

// One bound or value as it was read.
struct Bound {
  bool quoted = false;
  std::vector<Letter> letters;  // without the blanks around a bare value

  bool Empty() const { return letters.empty(); }
  // The value itself.
  std::string Text() const {
    std::string text;
    for (const Letter& letter : letters) text += letter.c;
    return text;
  }
  // The value for a pattern: a backslash before each character it takes as
  // it is, so that \* stays a star.
  std::string PatternText() const {
    std::string text;
    for (const Letter& letter : letters) {
      if (letter.escaped) text += '\\';
      text += letter.c;
    }
    return text;
  }
  bool HasWildcard() const {
    if (quoted) return false;
    for (const Letter& letter : letters) {
      if (!letter.escaped && (letter.c == '*' || letter.c == '?')) return true;
    }
    return false;
  }
  // A closing bracket typed after a bare upper bound.
  bool TakeClosingBracket(bool& inclusive) {
    if (quoted || letters.empty() || letters.back().escaped) return false;
    char c = letters.back().c;
    if (c != ']' && c != ')') return false;
    inclusive = c == ']';
    letters.pop_back();
    while (!letters.empty() && !letters.back().escaped && IsBlank(letters.back().c)) letters.pop_back();
    return true;
  }
};

// Reads the values of a selection, bound by bound, from a position of its
// text; every refusal names the whole selection.
class ValueReader {
 public:
  ValueReader(const std::string& text, std::size_t at, const std::string& whole)
      : text_(text), at_(at), whole_(whole) {}

  void SkipBlanks() {
    while (at_ < text_.size() && IsBlank(text_[at_])) ++at_;
  }
  bool AtEnd() const { return at_ >= text_.size(); }
  char Peek() const { return AtEnd() ? '\0' : text_[at_]; }
  bool AtDots() const { return text_.compare(at_, 2, "..") == 0; }
  void Skip(std::size_t count) { at_ += count; }
  std::size_t position() const { return at_; }
  void Rewind(std::size_t at) { at_ = at; }
  std::string Rest() const { return text_.substr(at_); }

  // A quoted text, or a bare one that ends at an unescaped comma or ".."
  // when separators count, else at the end.
  Bound Read(bool separators) {
    SkipBlanks();
    Bound bound;
    if (Peek() == '\'' || Peek() == '"') {
      const char quote = Peek();
      const std::size_t close = text_.find(quote, at_ + 1);
      if (close == std::string::npos) {
        Refuse("the quote " + std::string(1, quote) + " before " + Quoted(text_.substr(at_ + 1)) + " is not closed");
      }
      bound.quoted = true;
      for (std::size_t i = at_ + 1; i < close; ++i) bound.letters.push_back({text_[i], true});
      at_ = close + 1;
      return bound;
    }
    while (!AtEnd()) {
      char c = text_[at_];
      if (separators && (c == ',' || AtDots())) break;
      if (c == '\\') {
        if (at_ + 1 >= text_.size()) Refuse("a \\ at the end takes no character; write \\\\ for a backslash");
        bound.letters.push_back({text_[at_ + 1], true});
        at_ += 2;
        continue;
      }
      bound.letters.push_back({c, false});
      ++at_;
    }
    while (!bound.letters.empty() && !bound.letters.back().escaped && IsBlank(bound.letters.back().c)) {
      bound.letters.pop_back();
    }
    if (!bound.letters.empty() && !bound.letters.front().escaped &&
        kOperatorCharacters.find(bound.letters.front().c) != std::string_view::npos) {
      const std::string value = bound.Text();
      Refuse("the value " + Quoted(value) + " begins with " + Quoted(value.substr(0, 1)) +
             "; if it is meant so, write it in quotes: '" + value + "'");
    }
    return bound;
  }

  [[noreturn]] void Refuse(const std::string& what) const { throw UsageError(Quoted(whole_) + ": " + what); }

 private:
  const std::string& text_;
  std::size_t at_;
  const std::string& whole_;
};

// One item of an equal or not-equal selection: a value, a pattern or a range.
RangeText ReadItem(ValueReader& reader) {
  reader.SkipBlanks();
  const std::size_t start = reader.position();
  RangeText range;
  if (reader.Peek() == '[' || reader.Peek() == '(') {
    range.lowInclusive = reader.Peek() == '[';
    reader.Skip(1);
  }
  Bound low = reader.Read(true);
  reader.SkipBlanks();
  if (reader.AtDots()) {
    reader.Skip(2);
    Bound high = reader.Read(true);
    if (!high.TakeClosingBracket(range.highInclusive)) {
      reader.SkipBlanks();
      if (reader.Peek() == ']' || reader.Peek() == ')') {
        range.highInclusive = reader.Peek() == ']';
        reader.Skip(1);
      }
    }
    if ((low.quoted && low.Empty()) || (high.quoted && high.Empty())) reader.Refuse("a quoted bound is empty");
    if (!low.Empty()) range.low = low.Text();
    if (!high.Empty()) range.high = high.Text();
    if (!range.low && !range.high) reader.Refuse("a range needs at least one bound");
    return range;
  }
  // No range: what looked like a bracket belongs to the value.
  reader.Rewind(start);
  range.lowInclusive = true;
  Bound value = reader.Read(true);
  if (value.Empty()) reader.Refuse("an empty value; a blank is written ' '");
  range.pattern = value.HasWildcard();
  range.low = range.pattern ? value.PatternText() : value.Text();
  range.high = range.low;
  return range;
}

// After a value: the end, or a comma and the next item.
bool NextItem(ValueReader& reader) {
  reader.SkipBlanks();
  if (reader.AtEnd()) return false;
  if (reader.Peek() == ',') {
    reader.Skip(1);
    return true;
  }
  reader.Refuse(Quoted(reader.Rest()) + " follows a value; values are separated by commas");
}

std::vector<std::string> SplitFieldList(const std::string& text) {
  std::vector<std::string> pieces(1);
  for (char c : text) {
    if (c == ',') {
      pieces.emplace_back();
    } else {
      pieces.back() += c;
    }
  }
  return pieces;
}

bool IsNameCharacter(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '/' || c == '*' || c == '$';
}

FieldRef ParseFieldRef(const std::string& raw, const std::string& whole) {
  std::string text = DictionaryName(Trim(raw));
  FieldRef ref;
  std::size_t dot = text.find('.');
  ref.field = dot == std::string::npos ? text : text.substr(dot + 1);
  if (dot != std::string::npos) ref.table = text.substr(0, dot);
  if (ref.field.empty() || (dot != std::string::npos && ref.table.empty())) {
    throw UsageError(Quoted(whole) + ": a field is written FIELD or TABLE.FIELD");
  }
  for (char c : ref.table + ref.field) {
    if (!IsNameCharacter(c) && c != ' ') throw UsageError(Quoted(whole) + ": " + Quoted(Trim(raw)) + " is not a field name");
  }
  if (ref.table.find('*') != std::string::npos || (ref.field.find('*') != std::string::npos && ref.field != "*")) {
    throw UsageError(Quoted(whole) + ": " + Quoted(Trim(raw)) + " is not a field name");
  }
  return ref;
}

// The operator: the first run of the characters ! < > =, with a * right
// before it; whatever the run holds, it is one operator. Between the field
// names of a link a * after the run belongs to it too.
struct Operator {
  std::size_t at = std::string::npos, end = std::string::npos;
  std::string text;
};

Operator FindOperator(const std::string& text, bool link) {
  const std::size_t first = text.find_first_of(kOperatorCharacters);
  if (first == std::string::npos) return {};
  std::size_t end = text.find_first_not_of(link ? "!<>=*" : kOperatorCharacters, first);
  if (end == std::string::npos) end = text.size();
  const std::size_t at = first > 0 && text[first - 1] == '*' ? first - 1 : first;
  return {at, end, text.substr(at, end - at)};
}

}  // namespace

std::string DictionaryName(std::string name) {
  for (char& c : name) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return name;
}

std::vector<FieldRef> ParseFieldList(const std::string& text) {
  std::vector<FieldRef> fields;
  for (const std::string& piece : SplitFieldList(text)) {
    if (Trim(piece).empty()) continue;
    fields.push_back(ParseFieldRef(piece, text));
  }
  return fields;
}

ConditionText ParseCondition(const std::string& text) {
  const Operator op = FindOperator(text, false);
  if (op.at == std::string::npos) throw UsageError(Quoted(text) + ": " + kSelectionForm);
  static const char* const kKnown[] = {"=", "!=", "<>", "<", "<=", ">", ">="};
  bool known = false;
  for (const char* name : kKnown) known = known || op.text == name;
  if (!known) throw UsageError(Quoted(text) + ": " + Quoted(op.text) + " is not an operator; " + kSelectionForm);

  ConditionText condition;
  condition.field = ParseFieldRef(text.substr(0, op.at), text);
  if (condition.field.field == "*") throw UsageError(Quoted(text) + ": a selection names one field");
  ValueReader reader(text, op.end, text);
  if (op.text == "=" || op.text == "!=" || op.text == "<>") {
    condition.include = op.text == "=";
    do {
      condition.ranges.push_back(ReadItem(reader));
    } while (NextItem(reader));
    return condition;
  }
  Bound value = reader.Read(false);
  reader.SkipBlanks();
  if (!reader.AtEnd()) reader.Refuse(Quoted(reader.Rest()) + " follows the value; " + op.text + " takes one value");
  if (value.Empty()) reader.Refuse(op.text + " needs a value");
  RangeText range;
  if (op.text[0] == '<') {
    range.high = value.Text();
    range.highInclusive = op.text.size() == 2;
  } else {
    range.low = value.Text();
    range.lowInclusive = op.text.size() == 2;
  }
  condition.ranges.push_back(range);
  return condition;
}

LinkText ParseLink(const std::string& text) {
  const Operator op = FindOperator(text, true);
  if (op.at == std::string::npos) throw UsageError(Quoted(text) + ": " + kLinkForm);
  static const struct {
    const char* text;
    JoinType type;
  } kOperators[] = {{"=", kEqualJoin},          {"*=", kLeftOuterJoin},    {">", kGreaterJoin},
                    {"<", kLessJoin},           {">=", kGreaterOrEqualJoin}, {"<=", kLessOrEqualJoin},
                    {"!=", kNotEqualJoin},      {"<>", kNotEqualJoin}};
  LinkText link;
  bool known = false;
  for (const auto& entry : kOperators) {
    if (op.text == entry.text) {
      link.joinType = entry.type;
      known = true;
    }
  }
  if (!known) throw UsageError(Quoted(text) + ": " + Quoted(op.text) + " is not an operator; " + kLinkForm);

  std::vector<FieldRef> from = ParseFieldList(text.substr(0, op.at));
  std::vector<FieldRef> to = ParseFieldList(text.substr(op.end));
  if (from.empty() || from.size() != to.size() || from[0].table.empty() || to[0].table.empty()) {
    throw UsageError(Quoted(text) + ": a link pairs FROM.F1,F2 with TO.G1,G2, as many fields on each side");
  }
  if (from.size() > 10) throw UsageError(Quoted(text) + ": a link has at most 10 field pairs");
  link.fromTable = from[0].table;
  link.toTable = to[0].table;
  for (std::size_t p = 0; p < from.size(); ++p) {
    if ((!from[p].table.empty() && from[p].table != link.fromTable) ||
        (!to[p].table.empty() && to[p].table != link.toTable) || from[p].field == "*" || to[p].field == "*") {
      throw UsageError(Quoted(text) + ": a link joins two tables, field by field");
    }
    link.pairs.emplace_back(from[p].field, to[p].field);
  }
  return link;
}

const char* JoinOperator(JoinType type) {
  switch (type) {
    case kLeftOuterJoin: return "*=";
    case kGreaterJoin: return ">";
    case kLessJoin: return "<";
    case kGreaterOrEqualJoin: return ">=";
    case kLessOrEqualJoin: return "<=";
    case kNotEqualJoin: return "!=";
    default: return "=";
  }
}

}  // namespace host
