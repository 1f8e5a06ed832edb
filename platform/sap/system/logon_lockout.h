// Failed passwords in a row, per user of a client, and the lock they lead
// to: after the system's number of them (SIM_INFO FAILS_TO_USER_LOCK, 1 to
// 99, default 5) the user is locked until an administrator unlocks it. The
// counts live in SIM_LOGON_FAILURES, which a system file made before it
// existed gets on its first failed password.
#pragma once

#include <string>

#include "sqlite_db.h"

namespace r3sim {

inline constexpr int kDefaultFailsToLock = 5;
inline constexpr int kMostFailsToLock = 99;

// The system's setting, or the default when it has none (or none in range).
int FailsToLock(Database& db);

// The failed passwords in a row of the user, 0 when none are recorded.
int FailedLogons(Database& db, const std::string& client, const std::string& user);

// Counts one more failed password of the user; writes through a connection
// of its own, since the system's own connection reads only. A write that
// cannot be made at once (another connection holds the file) is left out:
// it must not hold up the programs that read.
void NoteFailedLogon(const std::string& path, const std::string& client, const std::string& user);

// Forgets the user's failed passwords (a good logon, or an unlock).
void ClearFailedLogons(Database& db, const std::string& client, const std::string& user);
void ClearFailedLogons(const std::string& path, const std::string& client, const std::string& user);

}  // namespace r3sim
