// The commands of r3report that work on a logged-on connection, and the
// query's text that the driver answers without one.
#pragma once

#include <ostream>
#include <string>

#include "connection.h"
#include "report_output.h"
#include "table_list.h"

namespace host {

// `logon`: what the driver made of the logon, and its connect information.
void PrintLogon(const Connection& connection, std::ostream& out);

// `tables`: name and description of each entry; data clusters only when
// clusters is set.
void PrintTables(const Connection& connection, const TableListRequest& request, bool clusters,
                 const OutputOptions& options, std::ostream& out);

// `describe`: what the driver hands out for each field (the report
// engine's type, the value's size, the display length, the index on the
// field, the description) and the number of indexes.
void PrintDescribe(const Connection& connection, const std::string& name, const OutputOptions& options,
                   std::ostream& out);

// `query` and `run`: runs the query and writes its rows; answers their number.
std::size_t RunReport(const Connection& connection, const QuerySpec& query, const OutputOptions& options,
                      bool progress, std::ostream& out);

// `query --show-program`: the query's text as the driver's query export
// gives it when asked for the text only; nothing is sent to the system.
void PrintQueryText(const Driver& driver, std::ostream& out);

}  // namespace host
