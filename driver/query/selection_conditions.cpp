#include "query/selection_conditions.h"

#include <cstring>
#include <new>

#include "query/abap_literal.h"
#include "query/query_names.h"
#include "query/query_refusal.h"
#include "records/row_set.h"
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

// A literal goes into the program as a line of its own; it must reach the
// server whole and cannot hold a line break.
void AppendLiteral(ProgramLines& lines, const char* literal) {
  std::size_t length = std::strlen(literal);
  if (length > kSourceLineLength) {
    throw QueryRefused("The selection value %.40s... is too long: a value can have at most %u "
                       "characters in a query.",
                       literal, static_cast<unsigned>(kSourceLineLength - 2));
  }
  for (std::size_t i = 0; i < length; ++i) {
    if (static_cast<unsigned char>(literal[i]) < 0x20) {
      throw QueryRefused("The selection value %.40s holds a control character.", literal);
    }
  }
  lines.Append(literal);
}

// The wildcards of a select pattern turned into those of a compare pattern.
void ToComparePattern(char* pattern) {
  for (char* c = pattern; *c != '\0'; ++c) {
    if (*c == '%') *c = '*';
    else if (*c == '_') *c = '+';
  }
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
    if (range.low != nullptr) FormatAbapLiteral(condition.valueType, target.sapType, range.low, low, nullptr);
    if (range.high != nullptr) FormatAbapLiteral(condition.valueType, target.sapType, range.high, high, nullptr);
    if (range.low != nullptr && range.high != nullptr && low[0] != '\0' && high[0] != '\0' &&
        std::strcmp(low, high) == 0) {
      AppendLine(lines, target.reference);
      char pattern[kLiteralMax + 1];
      if (ConvertPatternValue(low, pattern) == 1) {
        if (style == PatternStyle::Select) {
          lines.Append(include ? " LIKE" : " NOT LIKE");
        } else {
          ToComparePattern(pattern);
          lines.Append(include ? "CP" : "NP");
        }
        AppendLiteral(lines, pattern);
      } else {
        lines.Append(include ? " = " : " <> ");
        AppendLiteral(lines, low);
      }
      continue;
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

int AppendSelectionConditions(int t, DataFileHandle* const* dataFiles,
                              DataFileInfo* const* tableInfos, int tableCount,
                              SelectionCondition* const* conditions, int conditionCount,
                              ProgramLines& lines, char* errorText) noexcept {
  try {
    const DataFileHandle& dataFile = *dataFiles[t];
    const DataFileInfo& info = *tableInfos[t];
    const RowSet* own = dataFile.rowSet;
    bool notFirst = false;
    for (int i = 0; i < conditionCount; ++i) {
      const SelectionCondition* condition = conditions[i];
      if (condition == nullptr) continue;
      if (FindTableByName(tableInfos, tableCount, condition->tableName) != t) continue;
      int j = FindFieldByName(info.fields, info.fieldCount, condition->fieldName);
      if (dataFile.hasClient != 0 && j == 0) continue;
      if (j < 0 || own == nullptr || static_cast<std::uint32_t>(j) >= own->DescriptionCount()) {
        throw QueryRefused("The record selection names the field %.40s, which %.40s does not have.",
                           condition->fieldName != nullptr ? condition->fieldName : "(none)",
                           info.tableName != nullptr ? info.tableName : "the table");
      }
      // The field is written as the data file's own description names it.
      const FieldDescription& field = own->Descriptions()[j];
      condition_writer::WriteCondition(*condition, {field.name, field.type},
                                       condition_writer::PatternStyle::Select, lines, notFirst);
    }
    return 0;
  } catch (...) {
    return GeneratorFailureCode(errorText);
  }
}

}  // namespace r3
