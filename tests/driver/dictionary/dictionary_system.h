// Dictionary browsing on the demo system through the exports: logons in
// either language, the programs the system received, and the answers the
// tests expect, computed by SQL on the system file rather than typed in.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "dictionary/table_list_settings.h"
#include "driver_system_test.h"
#include "latin1.h"

namespace r3test {

inline constexpr const char* kUser = kDemo.user;
inline constexpr const char* kPassword = kDemo.password;
inline constexpr const char* kLimitedUser = kLimited.user;
inline constexpr const char* kLimitedPassword = kLimited.password;

// One entry of a table list, split at its first "-".
struct ListEntry {
  std::string name;
  std::string description;
  bool operator==(const ListEntry&) const = default;
};

// Shows an entry as its text in test failures.
inline void PrintTo(const ListEntry& entry, std::ostream* out) { *out << entry.name << "-" << entry.description; }

// A field as the system's dictionary describes it.
struct ExpectedField {
  std::string name;
  char type;  // ABAP type, '$' for CURR
  int length;
  std::string text;
};

class DictionaryTest : public SystemTest {
 protected:
  void SetUp() override {
    SystemTest::SetUp();
    r3::ResetTableListSettings();
  }

 public:
  // Logs on without a dialog in client 100 with the given language;
  // dialogs then stay off unless withDialogs.
  static r3::SapConnection* LogOn(const char* user, const char* password, const char* language = "E",
                                  bool withDialogs = false);
  static void LogOff(r3::SapConnection* connection) { SQLLogOffSQLServer(connection, 0); }

  // The source lines of program `index` (from 0) sent since the test
  // began, trailing blanks removed.
  static std::vector<std::string> SentProgram(unsigned index);
  static unsigned ProgramsSent() { return RfcTestProgramsSent(); }

  // Tables and views of the given classes the user may display, in name
  // order, with their descriptions in the language (else in the demo's
  // other language, else empty).
  static std::vector<ListEntry> ExpectedTables(const std::string& user, const std::string& language,
                                               const std::vector<std::string>& classes, bool views);
  // The "CL " entries of ZCLUSTDATA whose cluster database tables the user
  // may display, in name order.
  static std::vector<ListEntry> ExpectedClusters(const std::string& user, const std::string& language);
  // The fields of a table or structure in position order.
  static std::vector<ExpectedField> ExpectedFields(const std::string& table, const std::string& language);
  // The description of one field of a table as the field list gives it.
  static std::string FieldText(const std::string& table, const std::string& field,
                               const std::string& language);
};

// Splits names[0..count) into entries.
std::vector<ListEntry> Entries(char** names, std::int32_t count);

}  // namespace r3test
