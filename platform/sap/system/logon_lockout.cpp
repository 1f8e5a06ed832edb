// The count of failed passwords per user and the lockout setting.
#include "logon_lockout.h"

#include <cstdlib>

namespace r3sim {
namespace {

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS SIM_LOGON_FAILURES (MANDT TEXT NOT NULL, BNAME TEXT NOT NULL,"
    " FAILURES INTEGER NOT NULL, PRIMARY KEY (MANDT, BNAME))";

bool HasFailureTable(Database& db) {
  Statement s = db.Prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'SIM_LOGON_FAILURES'");
  return s.Step();
}

// Runs sql with client and user bound, in a short write of its own that
// gives up when the file is busy.
void WriteFailures(const std::string& path, const char* sql, const std::string& client,
                   const std::string& user) {
  try {
    Database db(path, Database::Mode::ReadWrite);
    sqlite3_busy_timeout(db.Handle(), 250);
    db.Exec(kCreateTable);
    Statement s = db.Prepare(sql);
    s.BindText(1, client);
    s.BindText(2, user);
    s.Step();
  } catch (const DbError&) {
    // Busy or read-only: the logon's answer does not depend on the count.
  }
}

}  // namespace

int FailsToLock(Database& db) {
  Statement s = db.Prepare("SELECT VALUE FROM SIM_INFO WHERE NAME = 'FAILS_TO_USER_LOCK'");
  if (!s.Step()) return kDefaultFailsToLock;
  std::string text = s.Text(0);
  char* end = nullptr;
  long value = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || value < 1 || value > kMostFailsToLock) return kDefaultFailsToLock;
  return static_cast<int>(value);
}

int FailedLogons(Database& db, const std::string& client, const std::string& user) {
  if (!HasFailureTable(db)) return 0;
  Statement s = db.Prepare("SELECT FAILURES FROM SIM_LOGON_FAILURES WHERE MANDT = ? AND BNAME = ?");
  s.BindText(1, client);
  s.BindText(2, user);
  return s.Step() ? static_cast<int>(s.Int(0)) : 0;
}

void NoteFailedLogon(const std::string& path, const std::string& client, const std::string& user) {
  WriteFailures(path,
                "INSERT INTO SIM_LOGON_FAILURES (MANDT, BNAME, FAILURES) VALUES (?, ?, 1)"
                " ON CONFLICT (MANDT, BNAME) DO UPDATE SET FAILURES = FAILURES + 1",
                client, user);
}

void ClearFailedLogons(Database& db, const std::string& client, const std::string& user) {
  if (!HasFailureTable(db)) return;
  Statement s = db.Prepare("DELETE FROM SIM_LOGON_FAILURES WHERE MANDT = ? AND BNAME = ?");
  s.BindText(1, client);
  s.BindText(2, user);
  s.Step();
}

void ClearFailedLogons(const std::string& path, const std::string& client, const std::string& user) {
  WriteFailures(path, "DELETE FROM SIM_LOGON_FAILURES WHERE MANDT = ? AND BNAME = ?", client, user);
}

}  // namespace r3sim
