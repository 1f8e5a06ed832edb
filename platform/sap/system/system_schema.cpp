// Creation and recognition of system files.
#include "system_schema.h"

#include <filesystem>

#include "dictionary.h"
#include "field_types.h"

namespace r3sim {

void CreateSystemSchema(Database& db) {
  db.Exec(
      "CREATE TABLE SIM_INFO (NAME TEXT PRIMARY KEY, VALUE TEXT NOT NULL);"
      "CREATE TABLE SIM_LANGUAGES (SPRAS TEXT PRIMARY KEY, LAISO TEXT NOT NULL, SPTXT TEXT NOT NULL);"
      "CREATE TABLE SIM_CLIENTS (MANDT TEXT PRIMARY KEY, MTEXT TEXT NOT NULL DEFAULT '');"
      "CREATE TABLE SIM_USERS (MANDT TEXT NOT NULL REFERENCES SIM_CLIENTS(MANDT), BNAME TEXT NOT NULL,"
      " PWD_SALT BLOB NOT NULL, PWD_ITER INTEGER NOT NULL, PWD_HASH BLOB NOT NULL,"
      " PRIMARY KEY (MANDT, BNAME));"
      "CREATE TABLE SIM_TABU_DIS (MANDT TEXT NOT NULL, BNAME TEXT NOT NULL, DICBERCLS TEXT NOT NULL,"
      " ACTVT TEXT NOT NULL DEFAULT '03', PRIMARY KEY (MANDT, BNAME, DICBERCLS, ACTVT));"
      "CREATE TABLE SIM_TABSEC_DENY (MANDT TEXT NOT NULL, BNAME TEXT NOT NULL, TABNAME TEXT NOT NULL,"
      " PRIMARY KEY (MANDT, BNAME, TABNAME));");
  Statement info = db.Prepare("INSERT INTO SIM_INFO (NAME, VALUE) VALUES ('FORMAT', ?)");
  info.BindText(1, kSystemFormat);
  info.Step();
  db.Exec(
      "INSERT INTO SIM_LANGUAGES VALUES ('E', 'EN', 'English');"
      "INSERT INTO SIM_LANGUAGES VALUES ('D', 'DE', 'German');");
  CreateDictionary(db);
}

bool CreateSystemFile(const std::string& path, const std::function<void(Database&)>& fill,
                      std::string& error) {
  try {
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) {
      error = path + " exists already";
      return false;
    }
    Database db(path, Database::Mode::Create);
    db.Exec("PRAGMA journal_mode = DELETE");
    Transaction tx(db);
    CreateSystemSchema(db);
    fill(db);
    tx.Commit();
    return true;
  } catch (const std::exception& e) {
    std::error_code ec;
    std::filesystem::remove(path, ec);
    error = e.what();
    return false;
  }
}

bool UseSystemFile(const std::string& path, Database::Mode mode, std::string& error,
                   const std::function<bool(Database&)>& f) {
  try {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
      error = "no system file at " + path;
      return false;
    }
    Database db(path, mode);
    if (!IsSystemFile(db)) {
      error = path + " is not a stand-in system file";
      return false;
    }
    return f(db);
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
}

void StoreUser(Database& db, const std::string& client, const std::string& user,
               const PasswordHash& hash) {
  Statement s = db.Prepare(
      "INSERT OR REPLACE INTO SIM_USERS (MANDT, BNAME, PWD_SALT, PWD_ITER, PWD_HASH) VALUES (?, ?, ?, ?, ?)");
  s.BindText(1, client);
  s.BindText(2, user);
  s.BindBlob(3, hash.salt);
  s.BindInt(4, hash.iterations);
  s.BindBlob(5, hash.hash);
  s.Step();
}

bool IsSystemFile(Database& db) {
  try {
    Statement s = db.Prepare("SELECT VALUE FROM SIM_INFO WHERE NAME = 'FORMAT'");
    return s.Step() && s.Text(0) == kSystemFormat;
  } catch (const DbError&) {
    return false;
  }
}

bool AuthorizationValueMatches(const std::string& granted, const std::string& checked) {
  std::string g = TrimRight(granted);
  std::string c = TrimRight(checked);
  if (g == "*") return true;
  if (!g.empty() && g.back() == '*') return c.compare(0, g.size() - 1, g, 0, g.size() - 1) == 0;
  return g == c;
}

}  // namespace r3sim
