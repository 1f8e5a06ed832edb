// Administration of system files: users, clients, authorizations and the
// security module.
#include "system_admin.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>

#include "field_types.h"
#include "logon_lockout.h"
#include "password_hash.h"
#include "row_order.h"
#include "sqlite_db.h"
#include "system_schema.h"

namespace r3sim {

namespace {

// A user, group or table name as stored: upper case, no trailing blanks.
std::string Upper(const std::string& text) { return TrimRight(UpperCase(text)); }

// Opens an existing system file for writing and runs f in one transaction.
bool Change(const std::string& path, std::string& error, const std::function<bool(Database&)>& f) {
  return UseSystemFile(path, Database::Mode::ReadWrite, error, [&](Database& db) {
    Transaction tx(db);
    if (!f(db)) return false;
    tx.Commit();
    return true;
  });
}

bool UserExists(Database& db, const std::string& client, const std::string& user) {
  Statement s = db.Prepare("SELECT 1 FROM SIM_USERS WHERE MANDT = ? AND BNAME = ?");
  s.BindText(1, client);
  s.BindText(2, user);
  return s.Step();
}

bool ValidClient(const std::string& client, std::string& error) {
  bool ok = client.size() == 3 && std::all_of(client.begin(), client.end(), [](unsigned char c) { return std::isdigit(c); });
  if (!ok) error = "a client is three digits, not '" + client + "'";
  return ok;
}

bool ValidName(const std::string& name, size_t maxLength, const char* what, std::string& error) {
  bool ok = !name.empty() && name.size() <= maxLength &&
            std::all_of(name.begin(), name.end(), [](unsigned char c) { return c > ' ' && c < 127; });
  if (!ok) error = std::string("invalid ") + what + " '" + name + "'";
  return ok;
}

bool RequireUser(Database& db, const std::string& client, const std::string& user, std::string& error) {
  if (UserExists(db, client, user)) return true;
  error = "no user " + user + " in client " + client;
  return false;
}

}  // namespace

bool CreateEmptySystem(const std::string& path, std::string& error) {
  return CreateSystemFile(path, [](Database&) {}, error);
}

bool ListUsers(const std::string& path, std::vector<UserInfo>& users, std::string& error) {
  users.clear();
  return Change(path, error, [&](Database& db) {
    Statement s = db.Prepare("SELECT MANDT, BNAME FROM SIM_USERS ORDER BY MANDT, BNAME");
    while (s.Step()) users.push_back({s.Text(0), s.Text(1), {}, {}});
    Statement groups = db.Prepare(
        "SELECT DICBERCLS FROM SIM_TABU_DIS WHERE MANDT = ? AND BNAME = ? ORDER BY DICBERCLS");
    Statement denied = db.Prepare(
        "SELECT TABNAME FROM SIM_TABSEC_DENY WHERE MANDT = ? AND BNAME = ? ORDER BY TABNAME");
    int failsToLock = FailsToLock(db);
    for (UserInfo& u : users) {
      u.locked = FailedLogons(db, u.client, u.user) >= failsToLock;
      groups.Reset();
      groups.BindText(1, u.client);
      groups.BindText(2, u.user);
      while (groups.Step()) u.groups.push_back(groups.Text(0));
      denied.Reset();
      denied.BindText(1, u.client);
      denied.BindText(2, u.user);
      while (denied.Step()) u.deniedTables.push_back(denied.Text(0));
    }
    return true;
  });
}

bool AddClient(const std::string& path, const std::string& client, const std::string& text, std::string& error) {
  if (!ValidClient(client, error)) return false;
  return Change(path, error, [&](Database& db) {
    Statement s = db.Prepare("INSERT OR REPLACE INTO SIM_CLIENTS (MANDT, MTEXT) VALUES (?, ?)");
    s.BindText(1, client);
    s.BindText(2, text);
    s.Step();
    return true;
  });
}

bool SetUser(const std::string& path, const std::string& client, const std::string& user,
             const std::string& password, std::string& error) {
  std::string name = Upper(user);
  if (!ValidClient(client, error) || !ValidName(name, 12, "user name", error)) return false;
  if (password.empty()) {
    error = "a password must not be empty";
    return false;
  }
  return Change(path, error, [&](Database& db) {
    Statement c = db.Prepare("SELECT 1 FROM SIM_CLIENTS WHERE MANDT = ?");
    c.BindText(1, client);
    if (!c.Step()) {
      error = "no client " + client;
      return false;
    }
    StoreUser(db, client, name, HashPassword(password, RandomSalt()));
    return true;
  });
}

bool SetFailsToLock(const std::string& path, int fails, std::string& error) {
  if (fails < 1 || fails > kMostFailsToLock) {
    error = "the failed passwords that lock a user are 1 to " + std::to_string(kMostFailsToLock) + ", not " +
            std::to_string(fails);
    return false;
  }
  return Change(path, error, [&](Database& db) {
    Statement s = db.Prepare("INSERT OR REPLACE INTO SIM_INFO (NAME, VALUE) VALUES ('FAILS_TO_USER_LOCK', ?)");
    s.BindText(1, std::to_string(fails));
    s.Step();
    return true;
  });
}

bool UnlockUser(const std::string& path, const std::string& client, const std::string& user,
                std::string& error) {
  std::string name = Upper(user);
  return Change(path, error, [&](Database& db) {
    if (!RequireUser(db, client, name, error)) return false;
    ClearFailedLogons(db, client, name);
    return true;
  });
}

bool GrantGroup(const std::string& path, const std::string& client, const std::string& user,
                const std::string& group, std::string& error) {
  std::string name = Upper(user), cclass = Upper(group);
  if (!ValidName(cclass, 4, "authorization group", error)) return false;
  return Change(path, error, [&](Database& db) {
    if (!RequireUser(db, client, name, error)) return false;
    Statement s = db.Prepare(
        "INSERT OR IGNORE INTO SIM_TABU_DIS (MANDT, BNAME, DICBERCLS, ACTVT) VALUES (?, ?, ?, '03')");
    s.BindText(1, client);
    s.BindText(2, name);
    s.BindText(3, cclass);
    s.Step();
    return true;
  });
}

bool RevokeGroup(const std::string& path, const std::string& client, const std::string& user,
                 const std::string& group, std::string& error) {
  std::string name = Upper(user), cclass = Upper(group);
  return Change(path, error, [&](Database& db) {
    if (!RequireUser(db, client, name, error)) return false;
    Statement s = db.Prepare("DELETE FROM SIM_TABU_DIS WHERE MANDT = ? AND BNAME = ? AND DICBERCLS = ?");
    s.BindText(1, client);
    s.BindText(2, name);
    s.BindText(3, cclass);
    s.Step();
    if (sqlite3_changes(db.Handle()) == 0) {
      error = "user " + name + " in client " + client + " has no authorization for group " + cclass;
      return false;
    }
    return true;
  });
}

bool SetSecurityModule(const std::string& path, bool listed, std::string& error) {
  return Change(path, error, [&](Database& db) {
    db.Exec(listed ? "INSERT OR IGNORE INTO TFDIR (FUNCNAME, PNAME, INCLUDE, FMODE) "
                     "VALUES ('Z_QDL_CHECK_TABSEC', 'SAPLZQDL', '01', '')"
                   : "DELETE FROM TFDIR WHERE FUNCNAME = 'Z_QDL_CHECK_TABSEC'");
    return true;
  });
}

bool SetShuffleSeed(const std::string& path, std::optional<std::uint64_t> seed, std::string& error) {
  if (seed && !ParseShuffleSeed(std::to_string(*seed))) {
    error = "a seed is below 2^63, not " + std::to_string(*seed);
    return false;
  }
  return Change(path, error, [&](Database& db) {
    if (seed) {
      Statement s = db.Prepare("INSERT OR REPLACE INTO SIM_INFO (NAME, VALUE) VALUES (?, ?)");
      s.BindText(1, kShuffleSeedSetting);
      s.BindText(2, std::to_string(*seed));
      s.Step();
    } else {
      Statement s = db.Prepare("DELETE FROM SIM_INFO WHERE NAME = ?");
      s.BindText(1, kShuffleSeedSetting);
      s.Step();
    }
    return true;
  });
}

bool DenyTable(const std::string& path, const std::string& client, const std::string& user,
               const std::string& table, std::string& error) {
  std::string name = Upper(user), tabname = Upper(table);
  if (!ValidName(tabname, 30, "table name", error)) return false;
  return Change(path, error, [&](Database& db) {
    if (!RequireUser(db, client, name, error)) return false;
    Statement s = db.Prepare("INSERT OR IGNORE INTO SIM_TABSEC_DENY (MANDT, BNAME, TABNAME) VALUES (?, ?, ?)");
    s.BindText(1, client);
    s.BindText(2, name);
    s.BindText(3, tabname);
    s.Step();
    return true;
  });
}

bool AllowTable(const std::string& path, const std::string& client, const std::string& user,
                const std::string& table, std::string& error) {
  std::string name = Upper(user), tabname = Upper(table);
  return Change(path, error, [&](Database& db) {
    Statement s = db.Prepare("DELETE FROM SIM_TABSEC_DENY WHERE MANDT = ? AND BNAME = ? AND TABNAME = ?");
    s.BindText(1, client);
    s.BindText(2, name);
    s.BindText(3, tabname);
    s.Step();
    return true;
  });
}

}  // namespace r3sim
