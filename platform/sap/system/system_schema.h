// The stand-in's own tables beside SAP's (prefix SIM_): the file marker,
// languages, clients, users with password hashes, their S_TABU_DIS
// authorizations and what the security module refuses them.
#pragma once

#include "sqlite_db.h"

namespace r3sim {

// Marks a system file; Open refuses files without it.
constexpr const char* kSystemFormat = "r3sim-system 1";

// Creates the SIM_ tables and the dictionary in a new file.
void CreateSystemSchema(Database& db);

// True when db holds a stand-in system.
bool IsSystemFile(Database& db);

// "*" matches everything, a trailing "*" a prefix, anything else itself
// (trailing blanks do not count): how authorization values match.
bool AuthorizationValueMatches(const std::string& granted, const std::string& checked);

}  // namespace r3sim
