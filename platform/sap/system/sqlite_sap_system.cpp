// The stand-in system over one SQLite file: Open SQL, dictionary, logon and
// authority checks, function modules and data clusters.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>

#include <openssl/crypto.h>

#include "cluster_store.h"
#include "code_page.h"
#include "dictionary.h"
#include "field_types.h"
#include "function_modules.h"
#include "logon_lockout.h"
#include "open_sql.h"
#include "password_hash.h"
#include "row_order.h"
#include "sap_system.h"
#include "sqlite_db.h"
#include "system_schema.h"

namespace r3sim {

namespace {

using abap::DictStructure;
using abap::SqlValue;
using abap::SystemFailure;

// Values from the runtime arrive in the logon code page; the file holds
// UTF-8.
void ConditionFromLogonCodePage(abap::SqlCondition& c) {
  c.value = FromLogonCodePage(std::move(c.value));
  for (abap::SqlCondition& child : c.children) ConditionFromLogonCodePage(child);
}

void RowsToLogonCodePage(std::vector<std::vector<SqlValue>>& rows) {
  for (auto& row : rows) {
    for (SqlValue& v : row) v = ToLogonCodePage(std::move(v));
  }
}

void RowsFromLogonCodePage(std::vector<std::vector<SqlValue>>& rows) {
  for (auto& row : rows) {
    for (SqlValue& v : row) v = FromLogonCodePage(std::move(v));
  }
}

// Hands the rows of a cursor on in the logon code page.
class LogonCodePageCursor : public abap::SqlCursor {
 public:
  explicit LogonCodePageCursor(std::unique_ptr<abap::SqlCursor> inner) : inner_(std::move(inner)) {}
  const std::vector<abap::DictField>& Columns() const override { return inner_->Columns(); }
  bool Next(std::vector<SqlValue>& row) override {
    if (!inner_->Next(row)) return false;
    for (SqlValue& v : row) {
      if (v.kind == SqlValue::Kind::Text && !IsAscii(v.text)) v.text = Utf8ToLatin1(v.text);
    }
    return true;
  }

 private:
  std::unique_ptr<abap::SqlCursor> inner_;
};

class SqliteSapSystem : public SapSystem {
 public:
  explicit SqliteSapSystem(const std::string& path) : path_(path), db_(path, Database::Mode::ReadOnly) {
    RegisterSapCollations(db_.Handle());
    RegisterRowShuffle(db_.Handle());
  }

  bool IsSystem() { return IsSystemFile(db_); }

  // The system's settings; false with error filled when one is invalid.
  bool ReadSettings(std::string& error) { return ReadShuffleSeed(db_, shuffleSeed_, error); }

  bool CheckLogon(const std::string& client, const std::string& user, const std::string& password,
                  const std::string& language, LogonRefusal& refusal) override {
    // A wrong client, an unknown user, a wrong password and a locked user
    // get the same answer, so that a caller cannot tell which it was.
    const LogonRefusal refused{"RFC_ERROR_LOGON_FAILURE",
                               "Name or password is incorrect; please repeat the logon"};
    try {
      // The partner logs on in the logon code page; names and passwords were
      // set in UTF-8.
      std::string name = UpperCase(TrimRight(Latin1ToUtf8(user)));
      PasswordHash stored = StoredPassword(client, name);
      bool userExists = stored.iterations != 0;
      if (!userExists) {
        // Hash anyway, so that an unknown user takes as long as a wrong password.
        stored = {std::string(16, '\0'), kPasswordIterations, std::string(32, '\0')};
      }
      std::string utf8Password = Latin1ToUtf8(password);
      bool matches = VerifyPassword(utf8Password, stored) && userExists;
      OPENSSL_cleanse(utf8Password.data(), utf8Password.size());
      int failures = userExists ? FailedLogons(db_, client, name) : 0;
      if (failures >= FailsToLock(db_)) {
        refusal = refused;
        return false;
      }
      if (!matches) {
        if (userExists) NoteFailedLogon(path_, client, name);
        refusal = refused;
        return false;
      }
      if (failures > 0) ClearFailedLogons(path_, client, name);
      if (!language.empty() && ResolveLanguage(language).empty()) {
        refusal = {"RFC_ERROR_LOGON_FAILURE", "Language " + language + " is not installed in this system"};
        return false;
      }
      return true;
    } catch (const DbError& e) {
      refusal = {"RFC_ERROR_SYSTEM_FAILURE", std::string("The system file cannot be read: ") + e.what()};
      return false;
    }
  }

  std::string LogonLanguage(const std::string& language) override {
    if (language.empty()) return "E";
    try {
      std::string key = ResolveLanguage(language);
      return key.empty() ? "E" : key;
    } catch (const DbError&) {
      return "E";
    }
  }

  void BeginRun() override { db_.BeginRead(); }
  void EndRun() override { db_.EndRead(); }

  std::optional<DictStructure> LookupStructure(const std::string& rawName) override {
    // Dictionary names are upper case; programs may write them in any case.
    std::string name = UpperCase(TrimRight(rawName));
    auto cached = structures_.find(name);
    if (cached != structures_.end()) return cached->second;
    std::optional<DictStructure> s = Guard([&] { return ReadStructure(db_, name); });
    structures_.emplace(name, s);
    return s;
  }

  std::unique_ptr<abap::SqlCursor> Select(const abap::Session& session, const abap::SelectQuery& query) override {
    std::optional<DictStructure> table = LookupStructure(query.table);
    if (!table) {
      throw SystemFailure{"DBIF_RSQL_TABLE_UNKNOWN: table " + query.table + " is not active in the dictionary"};
    }
    abap::SelectQuery utf8 = query;
    if (utf8.where) ConditionFromLogonCodePage(*utf8.where);
    CompiledSelect compiled = CompileSelect(*table, session, utf8, shuffleSeed_);
    return std::make_unique<LogonCodePageCursor>(RunSelect(db_, std::move(compiled)));
  }

  int AuthorityCheck(const abap::Session& session, const std::string& object,
                     const std::vector<std::pair<std::string, std::string>>& fields) override {
    // An object the system does not know, or a field that is not one of
    // the object's, is 12 (no authorization for that object), never 4.
    if (UpperCase(object) != "S_TABU_DIS") return 12;
    for (const auto& [id, value] : fields) {
      std::string field = UpperCase(id);
      if (field != "DICBERCLS" && field != "ACTVT") return 12;
    }
    return Guard([&] {
      Statement grants = db_.Prepare("SELECT DICBERCLS, ACTVT FROM SIM_TABU_DIS WHERE MANDT = ? AND BNAME = ?");
      grants.BindText(1, session.client);
      grants.BindText(2, UpperCase(TrimRight(session.user)));
      while (grants.Step()) {
        std::string group = grants.Text(0), activity = grants.Text(1);
        bool all = true;
        for (const auto& [id, value] : fields) {
          std::string field = UpperCase(id);
          if (field == "DICBERCLS") all = all && AuthorizationValueMatches(group, Latin1ToUtf8(value));
          else all = all && AuthorizationValueMatches(activity, Latin1ToUtf8(value));
        }
        if (all) return 0;
      }
      return 4;
    });
  }

  bool FunctionExists(const std::string& name) override {
    return Guard([&] {
      Statement s = db_.Prepare("SELECT 1 FROM TFDIR WHERE FUNCNAME = ?");
      s.BindText(1, UpperCase(TrimRight(name)));
      return s.Step();
    });
  }

  abap::FunctionResult CallFunction(const abap::Session& session, const abap::FunctionCall& call) override {
    std::string name = UpperCase(TrimRight(call.name));
    if (!FunctionExists(name)) {
      throw SystemFailure{"CALL_FUNCTION_NOT_FOUND: function module " + name + " does not exist"};
    }
    abap::FunctionCall utf8 = call;
    for (auto& [parameter, value] : utf8.exporting) value = FromLogonCodePage(std::move(value));
    for (auto& table : utf8.tables) RowsFromLogonCodePage(table.rows);
    abap::FunctionResult result = Guard([&] {
      if (name == "RFC_GET_STRUCTURE_DEFINITION") {
        return GetStructureDefinition(utf8, [&](const std::string& t) { return LookupStructure(t); });
      }
      if (name == "Z_QDL_CHECK_TABSEC") return CheckTableSecurity(db_, session, utf8);
      throw SystemFailure{"CALL_FUNCTION_NOT_FOUND: function module " + name +
                          " has no implementation in the stand-in system"};
    });
    for (auto& [parameter, value] : result.importing) value = ToLogonCodePage(std::move(value));
    for (auto& table : result.tables) RowsToLogonCodePage(table.rows);
    return result;
  }

  std::optional<FieldText> ReadField(const std::string& table, const std::string& field,
                                     const std::string& language) override {
    std::optional<DictStructure> s = LookupStructure(TrimRight(table));
    if (!s) return std::nullopt;
    std::string wanted = TrimRight(field);
    for (const abap::DictField& f : s->fields) {
      if (f.name != wanted) continue;
      FieldText out{f, ""};
      Guard([&] {
        Statement text = db_.Prepare(
            "SELECT DDTEXT FROM DD04T WHERE ROLLNAME = ? AND DDLANGUAGE = ? AND AS4LOCAL = 'A'");
        text.BindText(1, f.rollname);
        text.BindText(2, TrimRight(language));
        if (text.Step()) out.fieldtext = Utf8ToLatin1(TrimRight(text.Text(0)));
        return 0;
      });
      return out;
    }
    return std::nullopt;
  }

  bool ClusterExists(const abap::Session& session, const std::string& dbtab, const std::string& area,
                     const std::string& key) override {
    std::optional<DictStructure> table = LookupStructure(UpperCase(TrimRight(dbtab)));
    if (!table) throw SystemFailure{"IMPORT: table " + dbtab + " is not active in the dictionary"};
    return Guard([&] { return r3sim::ClusterExists(db_, *table, session.client, area, Latin1ToUtf8(key)); });
  }

  std::optional<abap::ClusterPiece> ImportPiece(const abap::Session& session, const std::string& dbtab,
                                                const std::string& area, const std::string& key,
                                                const std::string& piece) override {
    std::optional<DictStructure> table = LookupStructure(UpperCase(TrimRight(dbtab)));
    if (!table) throw SystemFailure{"IMPORT: table " + dbtab + " is not active in the dictionary"};
    std::optional<abap::ClusterPiece> found = Guard([&] {
      return ReadClusterPiece(db_, *table, session.client, area, Latin1ToUtf8(key), UpperCase(TrimRight(piece)));
    });
    if (found) RowsToLogonCodePage(found->rows);
    return found;
  }

 private:
  // Turns a failure of the file into a runtime error of the program.
  template <typename F>
  auto Guard(F&& f) -> decltype(f()) {
    try {
      return f();
    } catch (const DbError& e) {
      throw SystemFailure{std::string("DBIF_RSQL_SQL_ERROR: ") + e.what()};
    }
  }

  // The user's password hash; none (no iterations) for an unknown client or
  // user. Its statements end here: a write of the failed-logon count must
  // not find this connection still reading.
  PasswordHash StoredPassword(const std::string& client, const std::string& name) {
    Statement clients = db_.Prepare("SELECT 1 FROM SIM_CLIENTS WHERE MANDT = ?");
    clients.BindText(1, client);
    if (!clients.Step()) return {};
    Statement users = db_.Prepare("SELECT PWD_SALT, PWD_ITER, PWD_HASH FROM SIM_USERS WHERE MANDT = ? AND BNAME = ?");
    users.BindText(1, client);
    users.BindText(2, name);
    if (!users.Step()) return {};
    return {users.Blob(0), static_cast<int>(users.Int(1)), users.Blob(2)};
  }

  std::string ResolveLanguage(const std::string& language) {
    Statement s = db_.Prepare("SELECT SPRAS FROM SIM_LANGUAGES WHERE SPRAS = ? OR LAISO = ?");
    s.BindText(1, language.size() == 1 ? UpperCase(language) : std::string());
    s.BindText(2, UpperCase(language));
    return s.Step() ? s.Text(0) : std::string();
  }

  std::string path_;  // the failed-logon count is written through a connection of its own
  Database db_;
  std::map<std::string, std::optional<DictStructure>> structures_;
  std::optional<std::uint64_t> shuffleSeed_;  // rows without ORDER BY in key order when empty
};

}  // namespace

std::unique_ptr<SapSystem> SapSystem::Open(const std::string& path, std::string& error) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    error = "no system file at " + path;
    return nullptr;
  }
  try {
    auto system = std::make_unique<SqliteSapSystem>(path);
    if (!system->IsSystem()) {
      error = path + " is not a stand-in system file";
      return nullptr;
    }
    if (!system->ReadSettings(error)) return nullptr;
    return system;
  } catch (const DbError& e) {
    error = e.what();
    return nullptr;
  }
}

}  // namespace r3sim
