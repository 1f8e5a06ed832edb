// The commands of r3report that work on a logged-on connection.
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
                 OutputFormat format, std::ostream& out);

// `describe`: the fields with their types, sizes and descriptions, and the
// indexes the driver offers.
void PrintDescribe(const Connection& connection, const std::string& name, OutputFormat format, std::ostream& out);

// `query` and `run`: runs the query and writes its rows; answers their number.
std::size_t RunReport(const Connection& connection, const QuerySpec& query, OutputFormat format, bool progress,
                      std::ostream& out);

}  // namespace host
