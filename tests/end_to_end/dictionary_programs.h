// The dictionary programs the driver sends to list tables and clusters and to
// describe their fields, as the source lines that reach Z_KVR_FETCH_DATA.
#pragma once

#include <string>
#include <vector>

#include "program_fixtures.h"

namespace sim_e2e {

using r3test::kSourceLineLength;

// One program: lines of exactly 72 characters.
using SourceLines = std::vector<std::string>;

// The table-name list: kinds holds the letters T, V, C and P in the order
// their conditions are written; an empty filter matches every name.
SourceLines TableNameListProgram(const std::string& kinds, const std::string& filter, int count);
// The cluster-name list over ZCLUSTDATA; an empty pattern matches all.
SourceLines ClusterNameListProgram(const std::string& pattern);
// The field list of a table, view or structure.
SourceLines TableFieldListProgram(const std::string& table);
// The field list of an ABAP data cluster piece, by its display name.
SourceLines ClusterFieldListProgram(const std::string& displayName);

}  // namespace sim_e2e
