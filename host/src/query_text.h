// The text forms of a report's fields, record selection and links, as a
// report designer types them, parsed before they meet the data files.
//
//   fields      MARA.MATNR,MAKT.MAKTX   MATNR (when one table has it)   MARA.*
//   selection   TABLE.FIELD = V1,V2,...  one of the items
//               TABLE.FIELD != V1,...    none of the items
//               TABLE.FIELD < V  (also <=, >, >=)
//               items: a value; a pattern with * and ?; a range LOW..HIGH with
//               inclusive bounds, [ or ( and ] or ) for inclusive or exclusive
//               ones, LOW.. and ..HIGH open; \ takes the next character as it is
//   link        FROM.F1[,F2...] OP TO.G1[,G2...]
//               OP: = equal, *= left outer, < <= > >= != comparison joins
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace host {

struct FieldRef {
  std::string table;  // empty: whichever data file has the field
  std::string field;  // "*": all fields of the table
};

struct RangeText {
  std::optional<std::string> low, high;  // an open bound has none
  bool lowInclusive = true;
  bool highInclusive = true;
  bool pattern = false;  // low holds a pattern with * and ? (low == high)
};

struct ConditionText {
  FieldRef field;
  bool include = true;
  std::vector<RangeText> ranges;
};

// The driver's join option codes.
enum JoinType : std::uint16_t {
  kEqualJoin = 3,
  kLeftOuterJoin = 4,
  kGreaterJoin = 7,
  kLessJoin = 8,
  kGreaterOrEqualJoin = 9,
  kLessOrEqualJoin = 10,
  kNotEqualJoin = 11,
};

struct LinkText {
  std::string fromTable, toTable;
  std::vector<std::pair<std::string, std::string>> pairs;  // from field, to field
  JoinType joinType = kEqualJoin;
};

// Each throws HostError with what is wrong in the text.
std::vector<FieldRef> ParseFieldList(const std::string& text);
ConditionText ParseCondition(const std::string& text);
LinkText ParseLink(const std::string& text);

// The name of a join type as a link writes it ("=", "*=", ...).
const char* JoinOperator(JoinType type);

}  // namespace host
