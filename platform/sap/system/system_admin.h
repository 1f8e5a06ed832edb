// Administration of a stand-in system file: creating the demo landscape,
// users and their authorizations, the optional security module, and the
// dictionary as abapGit XML for abaplint. Each function opens the file
// itself, returns false with error filled on failure and throws nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace r3sim {

// Builds the demo system in a new file at path (an existing file is
// refused). scale 1 is the small default; scale N multiplies the rows of
// the big tables (MARA, MAKT, KNA1, VBAK, VBAP) by N. The same scale always
// gives the same file.
bool CreateDemoSystem(const std::string& path, int scale, std::string& error);

// A new, empty system: the dictionary, the languages E and D, no clients,
// no users, no application tables.
bool CreateEmptySystem(const std::string& path, std::string& error);

struct UserInfo {
  std::string client;
  std::string user;
  std::vector<std::string> groups;  // S_TABU_DIS authorization groups; "*" for all
  std::vector<std::string> deniedTables;  // what Z_QDL_CHECK_TABSEC refuses
  bool locked = false;                    // by failed passwords in a row
};

bool ListUsers(const std::string& path, std::vector<UserInfo>& users, std::string& error);
bool AddClient(const std::string& path, const std::string& client, const std::string& text, std::string& error);
// Adds the user or sets a new password; the password is stored as a salted
// hash only.
bool SetUser(const std::string& path, const std::string& client, const std::string& user,
             const std::string& password, std::string& error);
// How many failed passwords in a row lock a user (1 to 99; the default is 5).
bool SetFailsToLock(const std::string& path, int fails, std::string& error);
// Unlocks a user locked by failed passwords and forgets its count.
bool UnlockUser(const std::string& path, const std::string& client, const std::string& user,
                std::string& error);
// Display authorization (activity 03) for a group of S_TABU_DIS; "*" grants
// every group, a trailing "*" a prefix.
bool GrantGroup(const std::string& path, const std::string& client, const std::string& user,
                const std::string& group, std::string& error);
bool RevokeGroup(const std::string& path, const std::string& client, const std::string& user,
                 const std::string& group, std::string& error);

// Lists or removes Z_QDL_CHECK_TABSEC in TFDIR.
bool SetSecurityModule(const std::string& path, bool listed, std::string& error);
// What Z_QDL_CHECK_TABSEC refuses a user: table names, a trailing "*" for a
// prefix.
bool DenyTable(const std::string& path, const std::string& client, const std::string& user,
               const std::string& table, std::string& error);
bool AllowTable(const std::string& path, const std::string& client, const std::string& user,
                const std::string& table, std::string& error);

// The order of the rows of a SELECT without ORDER BY (row_order.h): shuffled
// with the seed, or, without one, primary-key order.
bool SetShuffleSeed(const std::string& path, std::optional<std::uint64_t> seed, std::string& error);

// Writes every active table, view and structure of the dictionary as an
// abapGit definition (NAME.tabl.xml, NAME.view.xml) into folder.
bool WriteAbapGitDictionary(const std::string& path, const std::string& folder, std::string& error);

}  // namespace r3sim
