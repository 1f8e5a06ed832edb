// Activation of dictionary objects read from abapGit files: every field's
// type is resolved through its data element and domain (from the files, or
// from the system's dictionary for the standard ones the files only name),
// includes are expanded, and what a real non-Unicode system refuses to
// activate is refused here, with the file, the object and the field named.
#pragma once

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "abapgit_reader.h"
#include "dictionary.h"
#include "sqlite_db.h"

namespace r3sim {

// A refusal of the import; the message names the place.
struct ImportError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A data element with the type its domain (or its own predefined type) gives.
struct ActivatedElement {
  std::string file;
  std::string name;
  std::string domname;
  std::string refkind;  // D with a domain, blank with a predefined type
  std::string datatype;
  int leng = 0;
  int decimals = 0;
  std::vector<ElementTexts> texts;
};

struct ActivatedTable {
  std::string file;
  TableDefinition definition;  // fields expanded, include markers in place
  std::set<std::string> included;  // the fields that come from includes
};

struct ActivatedObjects {
  std::vector<DomainSource> domains;  // lengths as the data type fixes them
  std::vector<ActivatedElement> elements;
  std::vector<ActivatedTable> tables;  // transparent tables and structures
};

// Resolves and checks the objects against the system in db (read only).
// group, when not empty, is the authorization group of every table instead
// of the one its delivery settings name. Throws ImportError.
ActivatedObjects Activate(Database& db, const AbapGitObjects& objects, const std::string& group);

}  // namespace r3sim
