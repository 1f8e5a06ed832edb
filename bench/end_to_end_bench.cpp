// Whole reports through the exports on the stand-in system: a table of N
// rows of 10 mixed columns is opened, every column delivered in record 1,
// the query run, and all records read. The query export's time is the
// stand-in's (it runs the program; generating it takes microseconds), the
// reads' time is the driver's. Row counts: R3_BENCH_ROWS, a comma-separated
// list (default 10000,100000,1000000).
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench_summary.h"
#include "frame/driver_heap.h"
#include "interface/data_file_records.h"
#include "interface/exports.h"
#include "interface/logon_records.h"
#include "model/data_file_handle.h"
#include "model/query_state.h"
#include "system/system_admin.h"

namespace {

using Clock = std::chrono::steady_clock;

// The folder of the system file; removed at the end.
std::string& Folder() {
  static std::string folder;
  return folder;
}

std::string SystemPath() { return Folder() + "/bench.db"; }

std::string TableName(long rows) { return "ZBENCH" + std::to_string(rows); }

bool Exec(sqlite3* db, const std::string& sql) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK) return true;
  std::fprintf(stderr, "%s: %s\n", sql.c_str(), message != nullptr ? message : "?");
  sqlite3_free(message);
  return false;
}

// A client-dependent table of `rows` rows: string, packed number, date,
// time, integer, text, number text, quantity, short string, 16-bit integer.
bool AddTable(sqlite3* db, long rows) {
  const std::string name = TableName(rows);
  struct Column {
    const char* field;
    const char* type;
    const char* length;
    const char* decimals;
    const char* sql;
  };
  const Column columns[] = {
      {"MANDT", "CLNT", "000003", "000000", "TEXT"}, {"MATNR", "CHAR", "000018", "000000", "TEXT"},
      {"NETWR", "DEC", "000015", "000002", "TEXT"},  {"ERDAT", "DATS", "000008", "000000", "TEXT"},
      {"ERZET", "TIMS", "000006", "000000", "TEXT"}, {"MENGE", "INT4", "000010", "000000", "INTEGER"},
      {"MAKTX", "CHAR", "000040", "000000", "TEXT"}, {"POSNR", "NUMC", "000006", "000000", "TEXT"},
      {"KWMENG", "DEC", "000013", "000003", "TEXT"}, {"WERKS", "CHAR", "000004", "000000", "TEXT"},
      {"PRIO", "INT2", "000005", "000000", "INTEGER"}};
  std::string create = "CREATE TABLE " + name + " (";
  std::string dd03l;
  int position = 1;
  for (const Column& c : columns) {
    create += std::string(c.field) + " " + c.sql + " NOT NULL, ";
    char line[256];
    std::snprintf(line, sizeof line, "%s('%s', '%s', 'A', '0000', '%04d', '%s', 'ZB_%s', '%s', '%s', '%s')",
                  dd03l.empty() ? "" : ", ", name.c_str(), c.field, position, position <= 2 ? "X" : "", c.field,
                  c.type, c.length, c.decimals);
    dd03l += line;
    ++position;
  }
  create += "PRIMARY KEY (MANDT, MATNR))";
  if (!Exec(db, "BEGIN") || !Exec(db, create) ||
      !Exec(db, "INSERT INTO DD02L (TABNAME, AS4LOCAL, AS4VERS, TABCLASS) VALUES ('" + name +
                    "', 'A', '0000', 'TRANSP')") ||
      !Exec(db, "INSERT INTO DD02T (TABNAME, DDLANGUAGE, AS4LOCAL, AS4VERS, DDTEXT) VALUES ('" + name +
                    "', 'E', 'A', '0000', 'Benchmark rows')") ||
      !Exec(db, "INSERT INTO DD03L (TABNAME, FIELDNAME, AS4LOCAL, AS4VERS, POSITION, KEYFLAG, ROLLNAME, DATATYPE, "
                "LENG, DECIMALS) VALUES " + dd03l)) {
    return false;
  }
  sqlite3_stmt* insert = nullptr;
  if (sqlite3_prepare_v2(db, ("INSERT INTO " + name + " VALUES ('100', ?, ?, ?, ?, ?, ?, ?, ?, '1000', ?)").c_str(),
                         -1, &insert, nullptr) != SQLITE_OK) {
    return false;
  }
  for (long r = 0; r < rows; ++r) {
    char matnr[24], amount[24], date[16], time[16], item[16], quantity[24];
    std::snprintf(matnr, sizeof matnr, "MAT-%08ld", r);
    std::snprintf(amount, sizeof amount, "%s%ld.%02ld", r % 7 == 0 ? "-" : "", r % 100000, r % 100);
    std::snprintf(date, sizeof date, "%04ld%02ld%02ld", 1990 + r % 35, 1 + r % 12, 1 + r % 28);
    std::snprintf(time, sizeof time, "%02ld%02ld%02ld", r % 24, r % 60, (r * 7) % 60);
    std::snprintf(item, sizeof item, "%06ld", (r % 100) * 10);
    std::snprintf(quantity, sizeof quantity, "%ld.%03ld", r % 1000, r % 1000);
    sqlite3_bind_text(insert, 1, matnr, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 2, amount, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 3, date, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 4, time, -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(insert, 5, r * 13);
    sqlite3_bind_text(insert, 6, r % 3 == 0 ? "" : "Lubricating oil, 5 litres", -1, SQLITE_STATIC);
    sqlite3_bind_text(insert, 7, item, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 8, quantity, -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(insert, 9, r % 2 == 0 ? -(r % 32000) : r % 32000);
    if (sqlite3_step(insert) != SQLITE_DONE) {
      sqlite3_finalize(insert);
      return false;
    }
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  return Exec(db, "COMMIT");
}

// The demo system with one benchmark table per row count.
bool MakeSystem(const std::vector<long>& rowCounts) {
  char folder[] = "/tmp/r3bench-XXXXXX";
  if (mkdtemp(folder) == nullptr) return false;
  Folder() = folder;
  std::string error;
  if (!r3sim::CreateDemoSystem(SystemPath(), 1, error)) {
    std::fprintf(stderr, "demo system: %s\n", error.c_str());
    return false;
  }
  sqlite3* db = nullptr;
  if (sqlite3_open(SystemPath().c_str(), &db) != SQLITE_OK) return false;
  bool made = true;
  for (long rows : rowCounts) made = made && AddTable(db, rows);
  sqlite3_close(db);
  return made;
}

struct Report {
  double standInSeconds = 0;
  double driverSeconds = 0;
  long records = 0;
  std::size_t outputBytes = 0;
  std::size_t peakHeap = 0;       // driver heap, from the logon on
  std::size_t readingGrowth = 0;  // peak while reading above the heap when reading began
  long readingAllocations = 0;
};

// One report over the table of `rows` rows; false with the reason in error.
bool RunReport(long rows, Report& report, std::string& error) {
  r3::heap_testing::ResetPeakBytes();
  r3::ServerLogonRecord logon;
  std::memset(&logon, 0, sizeof logon);
  std::snprintf(logon.serverName, sizeof logon.serverName, "%s", SystemPath().c_str());
  std::strcpy(logon.options, "Client=100;Sys=DEV;SysNum=0;Lang=E;");
  std::strcpy(logon.userId, "DEMO");
  char password[32] = "demo";
  char errorText[255] = "";
  r3::SapConnection* connection = nullptr;
  if (SQLLogOnSQLServerVer16(&logon, &connection, password, 1, errorText) != 0) {
    error = std::string("logon: ") + errorText;
    return false;
  }
  char name[64];
  std::snprintf(name, sizeof name, "%s", TableName(rows).c_str());
  std::uint16_t recognised = 0;
  r3::DataFileHandle* handle = nullptr;
  r3::DataFileInfo* info = nullptr;
  bool ok = SQLOpenDataFileIfRecognizedVer19(connection, 0, name, 0, 0, &recognised, &handle, errorText) == 0 &&
            SQLFetchDataFileInfo(handle, 0, &info, 0) == 0;
  std::vector<unsigned char> record1;
  std::vector<std::uint16_t> nulls1;
  if (ok) {
    // Every field but the client, one after the other in record 1.
    std::uint16_t offset = 0;
    for (int j = 1; j < info->fieldCount; ++j) {
      info->fields[j].usedInRecord1 = 1;
      info->fields[j].offsetInRecord1 = offset;
      offset = static_cast<std::uint16_t>(offset + info->fields[j].valueSize);
    }
    info->record1FieldCount = static_cast<std::uint16_t>(info->fieldCount - 1);
    record1.assign(offset, 0);
    nulls1.assign(info->fieldCount, 0);
    const auto start = Clock::now();
    ok = SQLBuildAndExecSQLQueryVer20(connection, 0, &handle, &info, 0, 0, 0, nullptr, 1, nullptr, 0, nullptr, 0, 1,
                                      0, 0, nullptr, errorText) == 0;
    report.standInSeconds = std::chrono::duration<double>(Clock::now() - start).count();
  }
  if (ok) {
    ITAB_H output = handle->queryState->outputTable;
    report.outputBytes = static_cast<std::size_t>(ItFill(output)) * ItLeng(output);
    const std::size_t heapBefore = r3::heap_testing::LiveBytes();
    r3::heap_testing::ResetPeakBytes();
    const long allocationsBefore = r3::heap_testing::Allocations();
    const auto start = Clock::now();
    std::uint16_t nulls2[1];
    unsigned char record2[1];
    for (;;) {
      std::uint16_t recordRead = 0;
      std::uint32_t reserved = 0;
      if (SQLReadNextRecurringRecord(connection, handle, record1.data(), nulls1.data(), record2, nulls2, &recordRead,
                                     &reserved, errorText) != 0 ||
          recordRead == 0) {
        break;
      }
      ++report.records;
    }
    report.driverSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    report.readingAllocations = r3::heap_testing::Allocations() - allocationsBefore;
    report.readingGrowth = r3::heap_testing::PeakBytes() - heapBefore;
  }
  if (!ok) error = errorText;
  report.peakHeap = r3::heap_testing::PeakBytes();
  if (info != nullptr) SQLFreeDataFileInfo(&info, 0);
  if (handle != nullptr) SQLCloseDataFile(0, &handle, 0);
  SQLLogOffSQLServer(connection, 0);
  return ok;
}

// Why a report did not run, by its row count.
std::map<long, std::string>& Refusals() {
  static std::map<long, std::string> refusals;
  return refusals;
}

std::vector<long>& RowCounts() {
  static std::vector<long> counts;
  return counts;
}

void EndToEnd(benchmark::State& state) {
  const long rows = state.range(0);
  Report report;
  std::size_t peakOverall = 0;
  for (auto _ : state) {
    report = Report{};
    std::string error;
    r3::heap_testing::ResetPeakBytes();
    if (!RunReport(rows, report, error)) {
      Refusals()[rows] = error;
      state.SkipWithError(error.c_str());
      return;
    }
    peakOverall = report.peakHeap;
    if (report.records != rows) state.SkipWithError("records were lost");
  }
  const double total = report.standInSeconds + report.driverSeconds;
  state.counters["rows/s"] = static_cast<double>(rows) / total;
  state.counters["stand-in s"] = report.standInSeconds;
  state.counters["driver s"] = report.driverSeconds;
  state.counters["driver rows/s"] = static_cast<double>(rows) / report.driverSeconds;
  state.counters["output bytes"] = static_cast<double>(report.outputBytes);
  state.counters["driver heap peak"] = static_cast<double>(peakOverall);
  state.counters["heap growth reading"] = static_cast<double>(report.readingGrowth);
  state.counters["allocations reading"] = static_cast<double>(report.readingAllocations);
}

}  // namespace

int main(int argc, char** argv) {
  const char* setting = std::getenv("R3_BENCH_ROWS");
  std::string list = setting != nullptr && setting[0] != '\0' ? setting : "10000,100000,1000000";
  for (std::size_t at = 0; at < list.size();) {
    std::size_t comma = list.find(',', at);
    if (comma == std::string::npos) comma = list.size();
    long rows = std::strtol(list.substr(at, comma - at).c_str(), nullptr, 10);
    if (rows > 0) RowCounts().push_back(rows);
    at = comma + 1;
  }
  std::fprintf(stderr, "making the system with tables of %s rows\n", list.c_str());
  if (!MakeSystem(RowCounts())) {
    std::fprintf(stderr, "the benchmark system could not be made\n");
    return 1;
  }
  for (long rows : RowCounts()) {
    benchmark::RegisterBenchmark("EndToEnd", EndToEnd)->Arg(rows)->Iterations(1)->Unit(benchmark::kMillisecond);
  }
  auto figures = r3bench::RunBenchmarks(argc, argv);
  std::error_code ignored;
  std::filesystem::remove_all(Folder(), ignored);

  std::printf("\n== end to end summary (stand-in = the query export running the program; driver = the reads)\n");
  std::printf("  %10s %12s %14s %9s %9s %16s %13s %12s %14s\n", "rows", "rows/s", "driver rows/s", "stand-in",
              "driver", "driver heap peak", "output table", "heap growth", "allocs reading");
  std::size_t firstGrowth = 0;
  bool growthConstant = true;
  bool first = true;
  for (long rows : RowCounts()) {
    auto found = figures.find("EndToEnd/" + std::to_string(rows) + "/iterations:1");
    if (found == figures.end()) {
      std::string why = Refusals().count(rows) != 0 ? Refusals()[rows] : "not run";
      for (char& c : why) {
        if (c == '\n') c = ' ';
      }
      std::printf("  %10ld   did not run: %s\n", rows, why.c_str());
      continue;
    }
    const r3bench::Figures& f = found->second;
    const double standIn = f.Counter("stand-in s");
    const double driver = f.Counter("driver s");
    const double total = standIn + driver;
    std::printf("  %10ld %12.0f %14.0f %8.1f%% %8.1f%% %13.1f KiB %9.1f MiB %8.0f B %14.0f\n", rows,
                f.Counter("rows/s"), f.Counter("driver rows/s"), 100 * standIn / total, 100 * driver / total,
                f.Counter("driver heap peak") / 1024, f.Counter("output bytes") / (1 << 20),
                f.Counter("heap growth reading"), f.Counter("allocations reading"));
    const auto growth = static_cast<std::size_t>(f.Counter("heap growth reading"));
    if (first) firstGrowth = growth;
    growthConstant = growthConstant && growth == firstGrowth;
    first = false;
  }
  auto time = [&](long rows, const char* counter) {
    auto found = figures.find("EndToEnd/" + std::to_string(rows) + "/iterations:1");
    return found != figures.end() ? found->second.Counter(counter) : 0.0;
  };
  if (time(100000, "driver s") > 0 && time(1000000, "driver s") > 0) {
    r3bench::PrintRatio("driver time, 1,000,000 rows / 100,000 rows",
                        time(1000000, "driver s") / time(100000, "driver s"), 11);
    r3bench::PrintRatio("whole report with the stand-in, 1,000,000 / 100,000 rows",
                        (time(1000000, "driver s") + time(1000000, "stand-in s")) /
                            (time(100000, "driver s") + time(100000, "stand-in s")),
                        0);
  }
  std::printf("  %-58s %s\n", "driver heap while reading independent of the rows",
              growthConstant ? "holds" : "MISSED");
  std::printf("\n");
  return 0;
}
