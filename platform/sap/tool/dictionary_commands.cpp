// r3sim import and load, over the import and load functions of the system
// library.
#include "dictionary_commands.h"

#include <ostream>

namespace r3sim {
namespace {

void List(std::ostream& out, const char* kind, const std::vector<std::string>& names) {
  if (names.empty()) return;
  out << kind << ":";
  for (const std::string& name : names) out << " " << name;
  out << "\n";
}

}  // namespace

int ImportCommand(const std::string& path, const std::vector<std::string>& sources, const ImportOptions& options,
                  std::ostream& out, std::ostream& err) {
  ImportSummary summary;
  std::string error;
  if (!ImportAbapGit(path, sources, options, summary, error)) {
    err << "r3sim: import: " << error << "\n";
    return 1;
  }
  List(out, "domains", summary.domains);
  List(out, "data elements", summary.dataElements);
  List(out, "structures", summary.structures);
  List(out, "tables", summary.tables);
  return 0;
}

int LoadCommand(const std::string& path, const std::string& table, const std::string& csv,
                const LoadOptions& options, std::ostream& out, std::ostream& err) {
  int rows = 0;
  std::string error;
  if (!LoadTableRows(path, table, csv, options, rows, error)) {
    err << "r3sim: load: " << error << "\n";
    return 1;
  }
  out << rows << (rows == 1 ? " row" : " rows") << " loaded\n";
  return 0;
}

}  // namespace r3sim
