// The answer a random report must give, computed with SQL on the system
// file: the same data files, links and selection written as one SQL query,
// its rows turned into what the report engine's buffers must hold. A left
// outer link that finds no row keeps the outer row with the inner data
// file's fields initial, as a read program that clears them does; a later
// link from those fields then compares the initial values.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "differential_catalog.h"
#include "differential_query.h"
#include "differential_values.h"

namespace r3test::differential {

// At once: one program for the whole query, and only the last data file
// fills record buffer 2. By lookups: the first data file alone, the others
// kept and looked up per record, each filling both buffers.
enum class Mode { AtOnce, ByLookups };

struct DeliveredColumn {
  int table;
  std::string field;
  int record;  // 1 or 2
};

// The columns of a report row in the order the rows are compared: per data
// file, its record 1 fields, then the record 2 fields it delivers.
std::vector<DeliveredColumn> DeliveredColumns(const Query& query, Mode mode);

struct Expectation {
  std::string sql;
  Rows rows;
};

Expectation Expect(const Catalog& catalog, const Query& query, Mode mode);

// The records of the first data file alone, with its selection.
long long PrimaryRowCount(const Catalog& catalog, const Query& query);

// The values of data file t by lookups when its left outer link found no
// row: every field initial, as the program that runs the query at once
// clears them.
Row InitialRow(const Catalog& catalog, const Query& query, int t);

// What the driver must refuse the query with (one of these fragments of its
// error text), when the query asks for what no program can do exactly.
std::vector<std::string> ExpectedRefusals(const Catalog& catalog, const Query& query);

// True when the report engine could run the query by lookups: every later
// data file has one link into it, an equal or left outer one on one pair of
// fields (beside the client), from a data file that always has a row.
bool LookupsPossible(const Catalog& catalog, const Query& query);

}  // namespace r3test::differential
