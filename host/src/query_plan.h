// What a report query comes to once it has met its data files: selections
// and links by data file and field number, the marks of every data file,
// and for lookups the order in which the linked data files are looked up.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "query_text.h"
#include "record_marks.h"
#include "value_type.h"

namespace host {

struct ResolvedCondition {
  std::size_t table, field;
  ConditionText text;
};

struct ResolvedLink {
  std::size_t from, to;
  std::vector<std::pair<std::size_t, std::size_t>> pairs;
  JoinType joinType;
  std::string text;
};

// A delivered record of each data file of a row; null where a left outer
// link found nothing.
using Combination = std::vector<const TableRecord*>;

struct QueryPlan {
  std::vector<ResolvedCondition> conditions;
  std::vector<ResolvedLink> links;
  std::vector<std::unique_ptr<RecordMarks>> marks;
  // Lookup: the link by which each data file after the first is reached,
  // and the order in which the lookups nest.
  std::vector<const ResolvedLink*> linkInto;
  std::vector<std::size_t> lookupOrder;
};

// Whether the driver delivers values of the type at all.
inline bool Delivers(std::uint16_t valueType) { return valueType != r3::kValueUnsupported; }

}  // namespace host
