#include "query_text.h"

#include <cctype>

#include "driver_error.h"

namespace host {
namespace {

std::string Trim(const std::string& text) {
  std::size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string::npos) return "";
  std::size_t end = text.find_last_not_of(" \t");
  // A blank after a backslash is part of the value.
  if (end + 1 < text.size() && end < text.size() && text[end] == '\\') ++end;
  return text.substr(begin, end - begin + 1);
}

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Splits at every separator that no backslash escapes; the pieces keep
// their escapes.
std::vector<std::string> SplitUnescaped(const std::string& text, char separator) {
  std::vector<std::string> pieces(1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) {
      pieces.back() += text[i];
      pieces.back() += text[++i];
    } else if (text[i] == separator) {
      pieces.emplace_back();
    } else {
      pieces.back() += text[i];
    }
  }
  return pieces;
}

std::size_t FindUnescaped(const std::string& text, const std::string& what) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\') {
      ++i;
      continue;
    }
    if (text.compare(i, what.size(), what) == 0) return i;
  }
  return std::string::npos;
}

bool HasWildcard(const std::string& text) {
  return FindUnescaped(text, "*") != std::string::npos || FindUnescaped(text, "?") != std::string::npos;
}

std::string Unescape(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) ++i;
    out += text[i];
  }
  return out;
}

bool IsNameCharacter(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '/' || c == '*' || c == '$';
}

FieldRef ParseFieldRef(const std::string& raw, const std::string& whole) {
  std::string text = Upper(Trim(raw));
  FieldRef ref;
  std::size_t dot = text.find('.');
  ref.field = dot == std::string::npos ? text : text.substr(dot + 1);
  if (dot != std::string::npos) ref.table = text.substr(0, dot);
  if (ref.field.empty() || (dot != std::string::npos && ref.table.empty())) {
    throw HostError("\"" + whole + "\": a field is written FIELD or TABLE.FIELD");
  }
  for (char c : ref.table + ref.field) {
    if (!IsNameCharacter(c) && c != ' ') throw HostError("\"" + whole + "\": \"" + raw + "\" is not a field name");
  }
  if (ref.field.find('*') != std::string::npos && ref.field != "*") {
    throw HostError("\"" + whole + "\": \"" + raw + "\" is not a field name");
  }
  return ref;
}

RangeText ParseItem(const std::string& raw, const std::string& whole) {
  std::string item = Trim(raw);
  RangeText range;
  std::size_t dots = FindUnescaped(item, "..");
  if (dots == std::string::npos) {
    if (item.empty()) throw HostError("\"" + whole + "\": an empty value; write a blank as \\ followed by a blank");
    range.pattern = HasWildcard(item);
    range.low = range.pattern ? item : Unescape(item);
    range.high = range.low;
    return range;
  }
  std::string low = item.substr(0, dots);
  std::string high = item.substr(dots + 2);
  if (!low.empty() && (low[0] == '[' || low[0] == '(')) {
    range.lowInclusive = low[0] == '[';
    low.erase(0, 1);
  }
  if (!high.empty() && (high.back() == ']' || high.back() == ')') &&
      (high.size() < 2 || high[high.size() - 2] != '\\')) {
    range.highInclusive = high.back() == ']';
    high.pop_back();
  }
  low = Trim(low);
  high = Trim(high);
  if (!low.empty()) range.low = Unescape(low);
  if (!high.empty()) range.high = Unescape(high);
  if (!range.low && !range.high) throw HostError("\"" + whole + "\": a range needs at least one bound");
  return range;
}

// The operator at the first of the characters ! < > = * that starts one.
struct Operator {
  std::size_t at = std::string::npos;
  std::string text;
};

Operator FindOperator(const std::string& text, bool allowOuter) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    bool next = i + 1 < text.size() && text[i + 1] == '=';
    if (c == '=') return {i, "="};
    if ((c == '<' || c == '>')) return {i, next ? std::string(1, c) + "=" : std::string(1, c)};
    if (c == '!' && next) return {i, "!="};
    if (c == '*' && next && allowOuter) return {i, "*="};
  }
  return {};
}

}  // namespace

std::vector<FieldRef> ParseFieldList(const std::string& text) {
  std::vector<FieldRef> fields;
  for (const std::string& piece : SplitUnescaped(text, ',')) {
    if (Trim(piece).empty()) continue;
    fields.push_back(ParseFieldRef(piece, text));
  }
  return fields;
}

ConditionText ParseCondition(const std::string& text) {
  Operator op = FindOperator(text, false);
  if (op.at == std::string::npos) {
    throw HostError("\"" + text + "\": a selection reads TABLE.FIELD = VALUE (or !=, <, <=, >, >=)");
  }
  ConditionText condition;
  condition.field = ParseFieldRef(text.substr(0, op.at), text);
  if (condition.field.field == "*") throw HostError("\"" + text + "\": a selection names one field");
  std::string values = text.substr(op.at + op.text.size());
  if (op.text == "=" || op.text == "!=") {
    condition.include = op.text == "=";
    for (const std::string& item : SplitUnescaped(values, ',')) condition.ranges.push_back(ParseItem(item, text));
    return condition;
  }
  std::string value = Trim(values);
  if (value.empty()) throw HostError("\"" + text + "\": " + op.text + " needs a value");
  RangeText range;
  if (op.text[0] == '<') {
    range.high = Unescape(value);
    range.highInclusive = op.text.size() == 2;
  } else {
    range.low = Unescape(value);
    range.lowInclusive = op.text.size() == 2;
  }
  condition.ranges.push_back(range);
  return condition;
}

LinkText ParseLink(const std::string& text) {
  Operator op = FindOperator(text, true);
  if (op.at == std::string::npos) throw HostError("\"" + text + "\": a link reads FROM.FIELD = TO.FIELD");
  LinkText link;
  std::vector<FieldRef> from = ParseFieldList(text.substr(0, op.at));
  std::vector<FieldRef> to = ParseFieldList(text.substr(op.at + op.text.size()));
  if (from.empty() || from.size() != to.size() || from[0].table.empty() || to[0].table.empty()) {
    throw HostError("\"" + text + "\": a link pairs FROM.F1,F2 with TO.G1,G2, as many fields on each side");
  }
  if (from.size() > 10) throw HostError("\"" + text + "\": a link has at most 10 field pairs");
  link.fromTable = from[0].table;
  link.toTable = to[0].table;
  for (std::size_t p = 0; p < from.size(); ++p) {
    if ((!from[p].table.empty() && from[p].table != link.fromTable) ||
        (!to[p].table.empty() && to[p].table != link.toTable) || from[p].field == "*" || to[p].field == "*") {
      throw HostError("\"" + text + "\": a link joins two tables, field by field");
    }
    link.pairs.emplace_back(from[p].field, to[p].field);
  }
  static const struct {
    const char* text;
    JoinType type;
  } kOperators[] = {{"=", kEqualJoin},         {"*=", kLeftOuterJoin},     {">", kGreaterJoin},
                    {"<", kLessJoin},          {">=", kGreaterOrEqualJoin}, {"<=", kLessOrEqualJoin},
                    {"!=", kNotEqualJoin}};
  for (const auto& entry : kOperators) {
    if (op.text == entry.text) link.joinType = entry.type;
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
