// The demo system of the end-to-end tests and the calls of Z_KVR_FETCH_DATA
// made exactly as the driver makes them.
#include "demo_link.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "system/system_admin.h"

namespace sim_e2e {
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

class DemoFolder {
 public:
  DemoFolder() {
    char folder[] = "/tmp/sim-e2e-XXXXXX";
    if (mkdtemp(folder) == nullptr) throw std::runtime_error("no temporary folder");
    folder_ = folder;
    path_ = folder_ + "/demo.r3s";
    std::string error;
    if (!r3sim::CreateDemoSystem(path_, 1, error)) throw std::runtime_error("demo system: " + error);
    sqlite3* db = nullptr;
    char* message = nullptr;
    int rc = sqlite3_open(path_.c_str(), &db);
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, kAdditions, nullptr, nullptr, &message);
    const std::string failure = message ? message : sqlite3_errmsg(db);
    sqlite3_free(message);
    sqlite3_close(db);
    if (rc != SQLITE_OK) throw std::runtime_error("demo additions: " + failure);
  }
  ~DemoFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  const std::string& Path() const { return path_; }

 private:
  std::string folder_;
  std::string path_;
};

RFC_HANDLE Open(const Logon& logon) {
  RFC_CONNOPT_R3 r3{};
  r3.hostname = const_cast<char*>(DemoSystemPath().c_str());
  RFC_OPTIONS options{};
  options.destination = const_cast<char*>("DEMO");
  options.connopt = &r3;
  options.client = const_cast<char*>(logon.client);
  options.user = const_cast<char*>(logon.user);
  // RfcOpen wipes the password after the check: hand it a copy.
  std::string password = logon.password;
  options.password = password.data();
  options.language = const_cast<char*>(logon.language);
  return RfcOpen(&options);
}

std::string LastErrorMessage() {
  RFC_ERROR_INFO info{};
  if (RfcLastError(&info) != 0) return "";
  return info.message;
}

}  // namespace

const std::string& DemoSystemPath() {
  static const DemoFolder demo;
  return demo.Path();
}

ProgramResult RunProgram(const Logon& logon, const SourceLines& program) {
  ProgramResult result;
  RFC_HANDLE link = Open(logon);
  if (link == RFC_HANDLE_NULL) {
    ADD_FAILURE() << "logon of " << logon.user << " failed: " << LastErrorMessage();
    return result;
  }
  ITAB_H source = ItCreate("KVR_GETDATA_SOURCE", kSourceLineLength, 0, 0);
  ITAB_H data = ItCreate("KVR_DATA", 1024, 0, 0);
  for (const std::string& line : program) std::memcpy(ItAppLine(source), line.data(), kSourceLineLength);

  RFC_PARAMETER none[1] = {};
  RFC_TABLE tables[3] = {};
  tables[0].name = "KVR_DATA";
  tables[0].nlen = 8;
  tables[0].type = RFC_TYPE_CHAR;
  tables[0].ithandle = data;
  tables[1].name = "KVR_GETDATA_SOURCE";
  tables[1].nlen = 18;
  tables[1].type = RFC_TYPE_CHAR;
  tables[1].ithandle = source;
  result.rc = RfcCall(link, "Z_KVR_FETCH_DATA", none, tables);
  if (result.rc == RFC_OK) {
    char* exception = nullptr;
    result.rc = RfcReceive(link, none, tables, &exception);
    if (exception != nullptr) result.exception = exception;
  }
  if (result.rc != RFC_OK) {
    result.message = LastErrorMessage();
  } else {
    std::vector<std::string> lines;
    for (unsigned int i = 1; i <= ItFill(data); ++i) {
      lines.emplace_back(static_cast<const char*>(ItGetLine(data, i)), ItLeng(data));
    }
    result.values = DecodeValues(lines);
  }
  ItDelete(source);
  ItDelete(data);
  RfcClose(link);
  return result;
}

std::vector<std::string> DecodeValues(const std::vector<std::string>& lines) {
  std::vector<std::string> values;
  for (const std::string& raw : lines) {
    const std::size_t end = raw.find_last_not_of(' ');
    const std::string line = end == std::string::npos ? "" : raw.substr(0, end + 1);
    std::size_t pos = 0;
    while (pos < line.size()) {
      std::size_t length = 0;
      while (pos < line.size() && std::isdigit(static_cast<unsigned char>(line[pos]))) {
        length = length * 10 + static_cast<std::size_t>(line[pos++] - '0');
      }
      if (pos >= line.size() || line[pos] != ':' || pos + 1 + length >= line.size() ||
          line[pos + 1 + length] != ':') {
        ADD_FAILURE() << "malformed item at " << pos << " of output line: " << line;
        return values;
      }
      values.push_back(line.substr(pos + 1, length));
      pos += length + 2;
    }
  }
  return values;
}

std::vector<std::string> Records(const std::vector<std::string>& values, std::size_t first, std::size_t n) {
  std::vector<std::string> records;
  for (std::size_t i = first; i + n <= values.size(); i += n) {
    std::string record = values[i];
    for (std::size_t j = 1; j < n; ++j) record += "|" + values[i + j];
    records.push_back(record);
  }
  if (first <= values.size() && (values.size() - first) % n != 0) ADD_FAILURE() << "values left over";
  return records;
}

}  // namespace sim_e2e
