// The r3sim subcommands that make and administer system files. Each prints
// its failure to err and returns the exit status (0 success, 1 failure).
#pragma once

#include <iosfwd>
#include <string>

namespace r3sim {

int CreateCommand(const std::string& path, int scale, std::ostream& err);
int UsersCommand(const std::string& path, std::ostream& out, std::ostream& err);

// Unlocks a user that failed passwords locked.
int UnlockCommand(const std::string& path, const std::string& client, const std::string& user,
                  std::ostream& err);

// Grants or revokes an authorization group of S_TABU_DIS. With an empty
// client, for the user in every client where it exists.
int GrantCommand(const std::string& path, const std::string& client, const std::string& user,
                 const std::string& group, bool grant, std::ostream& err);

// Sets the row order of SELECTs without ORDER BY: "off" for primary-key
// order, or a seed for a shuffled order.
int ShuffleCommand(const std::string& path, const std::string& seed, std::ostream& err);

}  // namespace r3sim
