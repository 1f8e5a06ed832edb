// The stand-in's own tables beside SAP's (prefix SIM_): the file marker,
// languages, clients, users with password hashes, their S_TABU_DIS
// authorizations and what the security module refuses them.
#pragma once

#include <functional>
#include <string>

#include "password_hash.h"
#include "sqlite_db.h"

namespace r3sim {

// Marks a system file; Open refuses files without it.
constexpr const char* kSystemFormat = "r3sim-system 1";

// Creates the SIM_ tables and the dictionary in a new file.
void CreateSystemSchema(Database& db);

// Makes a new system file at path (an existing file is refused): the SIM_
// tables and the dictionary, then fill, in one transaction. On failure no
// half-made file is left and error says why; throws nothing.
bool CreateSystemFile(const std::string& path, const std::function<void(Database&)>& fill,
                      std::string& error);

// Opens the existing system file at path in mode and runs f on it. False
// with error filled when there is no such file, it is not a system file or
// something throws; false when f returns false (f fills error then).
// Throws nothing.
bool UseSystemFile(const std::string& path, Database::Mode mode, std::string& error,
                   const std::function<bool(Database&)>& f);

// Adds a user of a client to SIM_USERS, or replaces its password hash.
void StoreUser(Database& db, const std::string& client, const std::string& user,
               const PasswordHash& hash);

// True when db holds a stand-in system.
bool IsSystemFile(Database& db);

// "*" matches everything, a trailing "*" a prefix, anything else itself
// (trailing blanks do not count): how authorization values match.
bool AuthorizationValueMatches(const std::string& granted, const std::string& checked);

}  // namespace r3sim
