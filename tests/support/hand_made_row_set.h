// Row sets made by hand from field descriptions, for the tests and
// benchmarks of what follows the open: a data file's row set as the open
// leaves it, or a query's output row set with its columns as the query
// export leaves it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/row_set.h"

namespace r3test {

// One field description: SAP name, ABAP type, length and text.
struct DescribedField {
  std::string name;
  char type;
  std::int32_t length;
  std::string text;
};

// Fields named F0, F1, ... after their place, with the types and lengths
// of `fields` (anything with members type and length).
template <class Field>
std::vector<DescribedField> NumberedFields(const std::vector<Field>& fields) {
  std::vector<DescribedField> described;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    described.push_back({"F" + std::to_string(i), fields[i].type, fields[i].length, ""});
  }
  return described;
}

enum class RowSetStage {
  kPrepared,     // named, with its column entries and empty value slots
  kOpened,       // and marked opened, as the open leaves a data file's
  kWithColumns,  // and its columns built, as a query's output has them
};

// A row set of the driver heap that owns one description per field, made
// up to `stage`; null when a step failed (memory ran out).
r3::RowSet* MakeRowSet(const char* name, const std::vector<DescribedField>& fields, RowSetStage stage);

}  // namespace r3test
