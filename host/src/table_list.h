// The table list of a connection: tables, views and ABAP data clusters the
// user may report on, with their descriptions in the logon language.
#pragma once

#include <string>
#include <vector>

#include "connection.h"

namespace host {

struct TableEntry {
  std::string name;         // as the open takes it, e.g. "MARA" or "CL PAYROLL_NOTE"
  std::string description;  // may be empty
  bool dataCluster = false;
};

struct TableListRequest {
  std::string filter;      // pattern: * or % any run, ? or _ one character; empty: all
  bool tables = true;      // transparent, pool and cluster tables (and data clusters)
  bool views = true;
  std::size_t maxEntries = 20000;
};

// Fetches the list through the driver and frees the driver's texts.
std::vector<TableEntry> FetchTableList(const Connection& connection, const TableListRequest& request);

}  // namespace host
