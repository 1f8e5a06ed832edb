// A random report run through the driver's exports as the report engine
// runs it: open the data files, mark the fields of both record buffers,
// build the selection and link records, run the query at once or keep the
// later data files for lookups, read every record and fetch every memo,
// close. The rows come out in the order of DeliveredColumns.
#pragma once

#include <string>
#include <vector>

#include "differential_catalog.h"
#include "differential_oracle.h"
#include "differential_query.h"
#include "interface/exports.h"

namespace r3test::differential {

struct Delivery {
  int result = 0;         // the first result that was not 0
  std::string errorText;  // its error text
  std::string step;       // the export that gave it
  Rows rows;
  // Something the exports delivered that cannot be right, beside the rows
  // (a record count that differs from the records read, a null flag left
  // unwritten); empty when there is none.
  std::string problem;
};

Delivery RunThroughExports(r3::SapConnection* connection, const Catalog& catalog, const Query& query, Mode mode);

}  // namespace r3test::differential
