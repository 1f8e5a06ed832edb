// The text forms of a report's fields, record selection and links, as a
// report designer types them, parsed before they meet the data files.
//
//   fields     MARA.MATNR,MAKT.MAKTX   MATNR (when one table has it)   MARA.*
//   selection  FIELD = ITEM,ITEM,...   the field is one of the items
//              FIELD != ITEM,...       none of them (also <>)
//              FIELD < VALUE           an open range (also <=, >, >=)
//   item       VALUE                   equal to the value
//              PATTERN                 a value with * (any run) and ? (one character)
//              LOW..HIGH               a range, bounds included; [ or ( before LOW and
//                                      ] or ) after HIGH for included or excluded
//                                      bounds; LOW.. and ..HIGH are open
//   VALUE      the text without the blanks around it; \ takes the next
//              character as it is (\, \* \\ \ ); in matching ' or " quotes
//              the text inside them exactly (blanks, commas, * and ? too);
//              a value that begins with ! < > = or a quote is written in quotes
//   link       FROM.F1[,F2...] OP TO.G1[,G2...]
//              OP: = equal, *= left outer, < <= > >= and != (also <>) comparison joins
//
// Any other operator, an unclosed quote or text after a quoted value is
// refused: a selection either means what it says or is not taken.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "join_type.h"

namespace host {

struct FieldRef {
  std::string table;  // empty: whichever data file has the field
  std::string field;  // "*": all fields of the table
};

struct RangeText {
  std::optional<std::string> low, high;  // an open bound has none
  bool lowInclusive = true;
  bool highInclusive = true;
  // low (== high) is a pattern with * and ?, its backslashes kept before
  // the characters they take as they are.
  bool pattern = false;
  bool operator==(const RangeText&) const = default;
};

struct ConditionText {
  FieldRef field;
  bool include = true;
  std::vector<RangeText> ranges;
};

// The driver's join codes.
using r3::JoinType;
using enum r3::JoinType;

struct LinkText {
  std::string fromTable, toTable;
  std::vector<std::pair<std::string, std::string>> pairs;  // from field, to field
  JoinType joinType = kEqualJoin;
};

// Each throws UsageError with what is wrong in the text. Table and field
// names come back in upper case, as the dictionary keeps them.
std::vector<FieldRef> ParseFieldList(const std::string& text);
ConditionText ParseCondition(const std::string& text);
LinkText ParseLink(const std::string& text);

// The name of a join type as a link writes it ("=", "*=", ...).
const char* JoinOperator(JoinType type);

// A table or field name as the dictionary keeps it: ASCII letters in upper
// case, everything else as it is.
std::string DictionaryName(std::string name);

}  // namespace host
