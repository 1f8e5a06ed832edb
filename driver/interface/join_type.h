// The join codes of a link between two data files: the codes of the join
// options the driver offers, and what TableLink::joinType holds. The
// comparisons read from the source field to the target field (kGreaterJoin:
// the source value is greater than the target's). A link of code 5 or 6 joins
// as kEqualJoin; the query refuses codes outside 3 to 11.
#pragma once

#include <cstdint>

namespace r3 {

enum JoinType : std::uint16_t {
  kEqualJoin = 3,
  kLeftOuterJoin = 4,
  kGreaterJoin = 7,
  kLessJoin = 8,
  kGreaterOrEqualJoin = 9,
  kLessOrEqualJoin = 10,
  kNotEqualJoin = 11,
};

}  // namespace r3
