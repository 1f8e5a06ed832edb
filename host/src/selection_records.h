// The report engine's selection and link records for resolved conditions
// and links, with the values they point at, alive as long as this object.
#pragma once

#include <deque>
#include <vector>

#include "data_file.h"
#include "query_text.h"

namespace host {

// The prefix by which a string value asks for a pattern match.
inline constexpr const char kPatternPrefix[] = "VELDRIX_LIKE";

class SelectionRecords {
 public:
  // Adds a condition on field of dataFile; values are encoded for the
  // field's type.
  void Add(const DataFile& dataFile, std::size_t field, const ConditionText& condition);
  std::vector<r3::SelectionCondition*> Pointers();

 private:
  const void* Keep(std::vector<unsigned char> bytes);
  std::deque<std::vector<unsigned char>> values_;
  std::deque<std::vector<r3::ValueRange>> ranges_;
  std::deque<r3::SelectionCondition> conditions_;
};

}  // namespace host
