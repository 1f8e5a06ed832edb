// Memo fields under Wine: while a report with long texts is read through
// r3driver.dll, their values live in temporary files that the driver made
// with GetTempFileNameA and the prefix "memo" in Windows' temporary folder
// (Windows takes the prefix's first three letters: memXXXX.tmp); once the
// query's data files are closed, the files are gone. R3_DEMO_SYSTEM and
// R3SIM_SERVER as for logon_check.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "check_count.h"
#include "check_main.h"
#include "connection.h"
#include "driver.h"
#include "driver_error.h"
#include "report_query.h"

namespace {

using check_count::Check;

// The memo files in the temporary folder now.
int MemoFiles() {
  char folder[MAX_PATH + 1] = "";
  if (GetTempPathA(sizeof folder, folder) == 0) return -1;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((std::string(folder) + "mem*.tmp").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return 0;
  int count = 0;
  do {
    ++count;
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return count;
}

void CheckMemoFiles(const char* system) {
  host::Driver driver("r3driver.dll");
  host::LogonSettings settings{system, "100", "DEMO", "E", "", false};
  host::Connection connection(driver, settings, "demo");
  host::QuerySpec spec;
  spec.tables = {"ZKVR_LTEXT"};
  spec.fields = {"ZKVR_LTEXT.ID", "ZKVR_LTEXT.LTEXT"};
  int before = MemoFiles();
  Check(before == 0, "no memo files before the query (%d)", before);
  std::size_t longest = 0;
  int during = -1;
  {
    host::ReportQuery query(connection, spec);
    std::size_t rows = query.Run([&](const std::vector<host::Cell>& row) {
      // The host hands out UTF-8: a German letter of the text is two bytes.
      std::size_t characters = 0;
      if (row.size() > 1) {
        for (char c : row[1].text) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
      }
      if (characters > longest) longest = characters;
      during = MemoFiles();
    });
    Check(rows == 3, "three long texts, got %lu", static_cast<unsigned long>(rows));
  }
  Check(longest == 5000, "the longest text whole: %lu characters",
        static_cast<unsigned long>(longest));
  Check(during >= 1, "memo files in the temporary folder while the query is read (%d)", during);
  Check(MemoFiles() == 0, "no memo files once the data files are closed (%d)", MemoFiles());
}

}  // namespace

const char* const check_main::kProgram = "memo_file_check";

void check_main::RunChecks(const char* system) { CheckMemoFiles(system); }
