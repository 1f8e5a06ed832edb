// r3sim import: dictionary objects from abapGit files into a system file, as
// the system has them after activation. Throws nothing.
#pragma once

#include <string>
#include <vector>

namespace r3sim {

struct ImportOptions {
  std::string group;  // authorization group of every table; empty: the files' own
};

// What an import added or replaced, by kind, in the order of the files.
struct ImportSummary {
  std::vector<std::string> tables;
  std::vector<std::string> structures;
  std::vector<std::string> dataElements;
  std::vector<std::string> domains;
};

// Reads the files and folders of paths (abapgit_reader.h), activates their
// objects against the system and writes them, all in one transaction: on
// failure nothing of the files is stored and error names the file, the
// object and the field. An object that is there already is replaced, its
// rows kept (table_conversion.h). A changed data element, domain or
// structure that tables outside the files use is refused: they would keep
// the old type.
bool ImportAbapGit(const std::string& systemPath, const std::vector<std::string>& paths,
                   const ImportOptions& options, ImportSummary& summary, std::string& error);

}  // namespace r3sim
