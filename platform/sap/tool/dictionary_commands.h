// The r3sim subcommands that put a designer's own tables into a system
// file: import (abapGit definitions) and load (rows from CSV). Each prints
// what it did to out, its failure to err, and returns the exit status (0
// success, 1 failure).
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "system/dictionary_import.h"
#include "system/table_load.h"

namespace r3sim {

int ImportCommand(const std::string& path, const std::vector<std::string>& sources, const ImportOptions& options,
                  std::ostream& out, std::ostream& err);
int LoadCommand(const std::string& path, const std::string& table, const std::string& csv,
                const LoadOptions& options, std::ostream& out, std::ostream& err);

}  // namespace r3sim
