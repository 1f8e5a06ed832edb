// sap_dictionary_xml SYSTEM_FILE FOLDER: writes the dictionary of a system
// file as abapGit XML definitions, for scripts/check-abaplint.sh.
#include <cstdio>
#include <string>

#include "system/system_admin.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: sap_dictionary_xml SYSTEM_FILE FOLDER\n");
    return 2;
  }
  std::string error;
  if (!r3sim::WriteAbapGitDictionary(argv[1], argv[2], error)) {
    std::fprintf(stderr, "sap_dictionary_xml: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
