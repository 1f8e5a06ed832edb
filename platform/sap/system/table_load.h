// r3sim load: rows of a table from a CSV file (csv_file.h) whose first
// record names the fields, in any order; values as a user writes them
// (user_values.h). Throws nothing.
#pragma once

#include <string>

namespace r3sim {

struct LoadOptions {
  std::string client;    // for a file without a client column; empty: the system's first client
  bool replace = false;  // empty the table first (every client)
};

// Adds the rows of csvPath to table in one transaction: a value that does
// not fit, a duplicate key, an unknown or repeated column, or a record of
// the wrong number of fields stores nothing of the file, and error names
// the file, the line and the field. rows receives the number stored.
bool LoadTableRows(const std::string& systemPath, const std::string& table, const std::string& csvPath,
                   const LoadOptions& options, int& rows, std::string& error);

}  // namespace r3sim
