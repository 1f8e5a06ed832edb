#include "query/selection_conditions.h"

#include <cstring>
#include <new>

#include "interface/result_codes.h"
#include "model/row_set.h"
#include "query/abap_literal.h"
#include "query/pattern_value.h"
#include "query/query_names.h"
#include "remote/query_refusal.h"
#include "remote/source_lines.h"

namespace r3 {
namespace condition_writer {
namespace {

bool HasUsableRange(const SelectionCondition& condition) {
  if (condition.rangeCount == 0 || condition.ranges == nullptr) return false;
  for (std::uint16_t r = 0; r < condition.rangeCount; ++r) {
    if (condition.ranges[r].low != nullptr || condition.ranges[r].high != nullptr) return true;
  }
  return false;
}

// A literal goes into the program as a line of its own and must reach the
// server whole.
void AppendLiteral(ProgramLines& lines, const char* literal) {
  if (std::strlen(literal) > kSourceLineLength) {
    throw QueryRefused("The selection value %.40s... is too long: a value can have at most %u "
                       "characters in a query.",
                       literal, static_cast<unsigned>(kSourceLineLength - 2));
  }
  lines.Append(literal);
}

// The value of a bound as a literal; refused when it cannot be one.
void FormatBound(const SelectionCondition& condition, const FieldTarget& target, const void* value,
                 char* literal) {
  char reason[kErrorTextSize] = "";
  if (FormatAbapLiteral(condition.valueType, target.sapType, value, literal, reason) != kOk) {
    throw QueryRefused("%s", reason);
  }
}

// A value the program compares with a numeric-text field must read as a
// number, or the program ends with CONVT_NO_NUMBER.
void CheckComparedValue(const SelectionCondition& condition, const FieldTarget& target, PatternStyle style,
                        const char* literal) {
  if (style != PatternStyle::Compare || target.sapType != 'N' || IsNumberLiteral(literal)) return;
  throw QueryRefused("The value %.40s for the numeric text field %.40s of %.40s is not a number.", literal,
                     condition.fieldName != nullptr ? condition.fieldName : target.reference,
                     condition.tableName != nullptr ? condition.tableName : "the data cluster");
}

// The characters a text literal stands for: between its quotes, a doubled
// quote as one, without the trailing blanks a character field never holds.
std::size_t TextCharacters(const char* literal) {
  std::size_t length = std::strlen(literal);
  if (length < 2 || literal[0] != '\'') return length;
  const char* end = literal + length - 1;
  while (end > literal + 1 && end[-1] == ' ') --end;
  std::size_t count = 0;
  for (const char* c = literal + 1; c < end; ++c) {
    if (*c == '\'' && c + 1 < end && c[1] == '\'') ++c;
    ++count;
  }
  return count;
}

// The database converts a value to its column's type before it compares:
// a text longer than a character field would be cut to the field's length
// and select the rows of another value.
void CheckFitsField(const SelectionCondition& condition, const FieldTarget& target, PatternStyle style,
                    const char* literal) {
  if (style == PatternStyle::Compare || (target.sapType != 'C' && target.sapType != 'c') || target.length <= 0) return;
  if (TextCharacters(literal) <= static_cast<std::size_t>(target.length)) return;
  throw QueryRefused("The value %.40s is longer than the field %.40s of %.40s, which holds %d characters.", literal,
                     condition.fieldName != nullptr ? condition.fieldName : target.reference,
                     condition.tableName != nullptr ? condition.tableName : "the table", target.length);
}

// The pattern as the user wrote it, for a message: the literal after its
// keyword.
const char* UsersPattern(const char* literal) {
  for (const char* keyword : {kLikeKeyword, kStartWithKeyword}) {
    if (const char* at = std::strstr(literal, keyword)) return at + std::strlen(keyword);
  }
  return literal;
}

// A pattern matches text: LIKE is refused by the server on any other column,
// and CP would match a number's text form with its blanks and trailing
// sign, not the number the user sees.
bool MatchesAsText(char sapType) {
  return sapType == 'C' || sapType == 'N' || sapType == 'D' || sapType == 'T' || sapType == 'g';
}

// The pattern operator, the pattern and, for LIKE with escapes, ESCAPE.
void WritePattern(const SelectionCondition& condition, const FieldTarget& target, const PatternLiteral& pattern,
                  const char* literal, PatternStyle style, ProgramLines& lines) {
  const bool include = condition.include != 0;
  const char* value = UsersPattern(literal);
  if (!MatchesAsText(target.sapType)) {
    throw QueryRefused("The pattern '%.40s cannot be used on the field %.40s of %.40s, which is not a character "
                       "field: a pattern matches text only.",
                       value, condition.fieldName != nullptr ? condition.fieldName : target.reference,
                       condition.tableName != nullptr ? condition.tableName : "the data cluster");
  }
  if (!pattern.complete || std::strlen(pattern.text) > kSourceLineLength) {
    throw QueryRefused("The pattern '%.40s... is too long: with its escapes it does not fit in a source "
                       "line of %u characters.",
                       value, static_cast<unsigned>(kSourceLineLength));
  }
  if (style == PatternStyle::PoolSelect && pattern.escaped) {
    throw QueryRefused("The pattern '%.40s matches a %% or _ as itself, which the pool table %.40s cannot do.",
                       value, condition.tableName != nullptr ? condition.tableName : "");
  }
  if (style == PatternStyle::Compare) {
    lines.Append(include ? "CP" : "NP");
  } else {
    lines.Append(include ? " LIKE" : " NOT LIKE");
  }
  lines.Append(pattern.text);
  if (pattern.escaped) lines.Append(kLikeEscapeLine);
}

}  // namespace

void AppendLine(ProgramLines& lines, const char* text) {
  if (std::strlen(text) > kSourceLineLength) {
    throw QueryRefused("The query program line \"%.40s...\" does not fit in a source line.", text);
  }
  lines.Append(text);
}

void WriteCondition(const SelectionCondition& condition, const FieldTarget& target,
                    PatternStyle style, ProgramLines& lines, bool& notFirst) {
  if (!HasUsableRange(condition)) return;
  const bool include = condition.include != 0;
  const bool grouped = condition.rangeCount > 1;
  if (notFirst) lines.Append("AND");
  if (grouped) lines.Append("( ");
  bool rangeWritten = false;
  for (std::uint16_t r = 0; r < condition.rangeCount; ++r) {
    const ValueRange& range = condition.ranges[r];
    if (range.low == nullptr && range.high == nullptr) continue;
    if (rangeWritten) lines.Append(include ? "OR" : "AND");
    rangeWritten = true;
    char low[kLiteralMax + 1] = "";
    char high[kLiteralMax + 1] = "";
    if (range.low != nullptr) FormatBound(condition, target, range.low, low);
    if (range.high != nullptr) FormatBound(condition, target, range.high, high);
    if (range.low != nullptr && range.high != nullptr && low[0] != '\0' && high[0] != '\0' &&
        std::strcmp(low, high) == 0) {
      AppendLine(lines, target.reference);
      PatternLiteral pattern;
      const PatternSyntax syntax = style == PatternStyle::Compare ? PatternSyntax::Compare : PatternSyntax::Like;
      if (ConvertPatternValue(low, syntax, pattern)) {
        WritePattern(condition, target, pattern, low, style, lines);
      } else {
        CheckComparedValue(condition, target, style, low);
        CheckFitsField(condition, target, style, low);
        lines.Append(include ? " = " : " <> ");
        AppendLiteral(lines, low);
      }
      continue;
    }
    for (const char* bound : {range.low != nullptr ? low : nullptr, range.high != nullptr ? high : nullptr}) {
      if (bound == nullptr) continue;
      CheckComparedValue(condition, target, style, bound);
      CheckFitsField(condition, target, style, bound);
    }
    const bool bracket = range.low != nullptr && range.high != nullptr && (grouped || !include);
    if (range.low != nullptr) {
      if (bracket) lines.Append("( ");
      AppendLine(lines, target.reference);
      if (include) lines.Append(range.lowInclusive != 0 ? " >= " : " > ");
      else lines.Append(range.lowInclusive != 0 ? " < " : " <= ");
      AppendLiteral(lines, low);
      if (range.high != nullptr) lines.Append(include ? "AND" : "OR");
    }
    if (range.high != nullptr) {
      AppendLine(lines, target.reference);
      if (include) lines.Append(range.highInclusive != 0 ? " <= " : " < ");
      else lines.Append(range.highInclusive != 0 ? " > " : " >= ");
      AppendLiteral(lines, high);
      if (bracket) lines.Append(") ");
    }
  }
  if (grouped) lines.Append(") ");
  notFirst = true;
}

}  // namespace condition_writer

Result AppendSelectionConditions(int t, const QueryView& query, ProgramLines& lines,
                                 char* errorText) noexcept {
  try {
    const DataFileHandle& dataFile = *query.dataFiles[t];
    const DataFileInfo& info = *query.infos[t];
    const RowSet* own = dataFile.rowSet;
    bool notFirst = false;
    for (const SelectionCondition* condition : query.conditions) {
      if (condition == nullptr) continue;
      if (FindTableByName(query, condition->tableName) != t) continue;
      int j = FindFieldByName(info.fields, info.fieldCount, condition->fieldName);
      if (dataFile.hasClient != 0 && j == 0) continue;
      if (j < 0 || own == nullptr || static_cast<std::uint32_t>(j) >= own->DescriptionCount()) {
        throw QueryRefused("The record selection names the field %.40s, which %.40s does not have.",
                           condition->fieldName != nullptr ? condition->fieldName : "(none)",
                           info.tableName != nullptr ? info.tableName : "the table");
      }
      // The field is written as the data file's own description names it.
      const FieldDescription& field = own->Descriptions()[j];
      // A pool table allows no ESCAPE addition.
      const auto style = dataFile.tableClass == kPoolTable ? condition_writer::PatternStyle::PoolSelect
                                                           : condition_writer::PatternStyle::Select;
      condition_writer::WriteCondition(*condition, {field.name, field.type, field.length}, style, lines, notFirst);
    }
    return kOk;
  } catch (...) {
    return GeneratorFailureCode(errorText);
  }
}

}  // namespace r3
