// The demo system of the tests, with the objects that only tests need.
#include "demo_system.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>

#include "demo_logons.h"
#include "system/system_admin.h"

namespace r3test {
namespace {

// Objects added with plain SQL, as the system's README shows for the sqlite3
// shell: paths of the programs that the demo landscape does not reach.
constexpr const char* kAdditions =
    "INSERT INTO DD02L (TABNAME, AS4LOCAL, AS4VERS, TABCLASS, VIEWCLASS) "
    "  VALUES ('ZKVR_MATM', 'A', '0000', 'VIEW', 'C');"
    "INSERT INTO DD02T (TABNAME, DDLANGUAGE, AS4LOCAL, AS4VERS, DDTEXT) "
    "  VALUES ('ZKVR_MATM', 'E', 'A', '0000', 'Material maintenance'),"
    "         ('ZKVR_MATM', 'D', 'A', '0000', 'Materialpflege'),"
    "         ('ZPAY_ARCHIVE', 'D', 'A', '0000', 'Archivierte Abrechnung');"
    "INSERT INTO TDDAT (TABNAME, CCLASS) VALUES ('ZKVR_MATM', 'MA');"
    "INSERT INTO ZCLUSTDATA (DISPNAME, DBNAME, RELID, PIECENAME, PIECECLASS, REFTAB) "
    "  VALUES ('PAYROLL_ARCHIVE', 'ZKVRINDX', 'PY', 'ARCHIVE', 'S', 'ZPAY_ARCHIVE');";

bool AddTestObjects(const std::string& path, std::string& error) {
  sqlite3* db = nullptr;
  char* message = nullptr;
  int rc = sqlite3_open(path.c_str(), &db);
  if (rc == SQLITE_OK) rc = sqlite3_exec(db, kAdditions, nullptr, nullptr, &message);
  if (rc != SQLITE_OK) error = message ? message : sqlite3_errmsg(db);
  sqlite3_free(message);
  sqlite3_close(db);
  return rc == SQLITE_OK;
}

class DemoFolder {
 public:
  DemoFolder() {
    // The path is the host name of the tests' logons: it holds no password
    // of the demo logons, so that tests can look for a password in memory.
    char folder[] = "/tmp/r3-tests-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
      error_ = "no temporary folder";
      return;
    }
    folder_ = folder;
    const std::string path = folder_ + "/system.r3s";
    if (r3sim::CreateDemoSystem(path, 1, error_) &&
        r3sim::SetUser(path, kPilot.client, kPilot.user, kPilot.password, error_) &&
        r3sim::SetUser(path, kLong.client, kLong.user, kLong.password, error_) &&
        AddTestObjects(path, error_)) {
      path_ = path;
    }
  }
  ~DemoFolder() {
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }
  const std::string& Path() const { return path_; }
  const std::string& Error() const { return error_; }

 private:
  std::string folder_;
  std::string path_;
  std::string error_;
};

}  // namespace

const std::string& DemoSystemPath() {
  static const DemoFolder demo;
  if (demo.Path().empty()) ADD_FAILURE() << "demo system: " << demo.Error();
  return demo.Path();
}

void ForEachDemoSqlRow(const std::string& query, const std::function<void(sqlite3_stmt*)>& row) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(DemoSystemPath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << "cannot open the system file";
    sqlite3_close(db);
    return;
  }
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, query.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << sqlite3_errmsg(db) << ": " << query;
  } else {
    while (sqlite3_step(statement) == SQLITE_ROW) row(statement);
  }
  sqlite3_finalize(statement);
  sqlite3_close(db);
}

}  // namespace r3test
