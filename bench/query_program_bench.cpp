// How fast and how lean the stand-in system runs the query programs the
// driver generates: a query on eight fields of VBAP and a link from VBAK to
// VBAP, each with its select loops, processstruct and the item writer (the
// end of the program frame comes from the driver's program fixture, named
// at build time in R3_QUERY_FRAME_END).
// Prints one line per measurement, "<name> <value>", for scripts/bench.sh,
// which runs this bench on an older build too (with the frame that build's
// fixture holds) and prints the ratios.
//
//   query_program_bench DIR SMALL_SCALE LARGE_SCALE [HUGE_SCALE]
//
// DIR holds the demo systems (made once per scale, kept for later runs).
// For both scales it times both programs; for the large scale it also
// measures the heap an internal table of VBAP lines takes per line. With
// HUGE_SCALE it runs the VBAP query once on that scale and says whether it
// completed.
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "abap/getdata_runner.h"
#include "system/sap_system.h"
#include "system/system_admin.h"

// ---- heap accounting: every operator new of the process, live and peak

namespace {
std::atomic<long long> liveBytes{0};
std::atomic<long long> peakBytes{0};

void* Allocate(std::size_t n) {
  void* p = std::malloc(n ? n : 1);
  if (!p) throw std::bad_alloc();
  long long now = liveBytes += static_cast<long long>(malloc_usable_size(p));
  long long peak = peakBytes.load();
  while (now > peak && !peakBytes.compare_exchange_weak(peak, now)) {
  }
  return p;
}

void Release(void* p) noexcept {
  if (!p) return;
  liveBytes -= static_cast<long long>(malloc_usable_size(p));
  std::free(p);
}
}  // namespace

void* operator new(std::size_t n) { return Allocate(n); }
void* operator new[](std::size_t n) { return Allocate(n); }
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }

namespace {

using Lines = std::vector<std::string>;

void Add(Lines& to, const Lines& from) { to.insert(to.end(), from.begin(), from.end()); }

// The program's start: the record structure content with one part per
// data file, each field named by its position.
Lines Declarations(const std::vector<std::pair<std::string, Lines>>& files) {
  Lines p = {"program generated.", "data: reccount(11) type n value '0'.", "TABLES: TDDAT, TFDIR."};
  for (const auto& [table, fields] : files) p.push_back("TABLES " + table + ".");
  p.push_back("data: begin of content,");
  for (size_t t = 0; t < files.size(); ++t) {
    p.push_back("begin of " + std::to_string(t) + ",");
    for (size_t f = 0; f < files[t].second.size(); ++f) {
      p.push_back(std::to_string(f) + " like " + files[t].first + "-" + files[t].second[f] + ",");
    }
    p.push_back("end of " + std::to_string(t) + ",");
  }
  p.push_back("end of content.");
  return p;
}

// getdata, processstruct and the item writer, as every query program has
// them: getdata's first two lines, then the rest as the driver writes it,
// from its program fixture.
const Lines& Frame() {
  static const Lines frame = [] {
    Lines lines = {"FORM getdata tables datatab structure zqdtab1024.", "perform get_0 tables datatab."};
    std::ifstream in(R3_QUERY_FRAME_END);
    if (!in) {
      std::fprintf(stderr, "cannot read %s\n", R3_QUERY_FRAME_END);
      std::exit(1);
    }
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }();
  return frame;
}

// The read form of data file t: its select into temptab and the loop that
// hands each line on (to the next data file's form, or as a record).
Lines ReadForm(size_t t, bool last, const std::string& table, const Lines& fields, const Lines& linkLines,
               const Lines& where) {
  std::string n = std::to_string(t);
  Lines p = {"form get_" + n + " tables datatab structure zqdtab1024.",
             "statics: temptab like content-" + n + " occurs 0 with header line.", "data requery type i value 1.",
             "statics recordsfound type i value 0."};
  if (t == 0) p.push_back("clear content.");
  Add(p, linkLines);
  p.push_back("if requery eq 1.");
  p.push_back("select");
  Add(p, fields);
  p.push_back("from " + table);
  p.push_back("into table temptab");
  if (!where.empty()) {
    p.push_back("where");
    Add(p, where);
  }
  Add(p, {".", "if sy-subrc eq 0.", "recordsfound = 1.", "else.", "recordsfound = 0.", "endif.", "endif.",
          "loop at temptab.", "content-" + n + " = temptab."});
  p.push_back(last ? "perform processstruct tables datatab using content."
                   : "perform get_" + std::to_string(t + 1) + " tables datatab.");
  Add(p, {"endloop.", "endform."});
  return p;
}

const Lines kVbapFields = {"VBELN", "POSNR", "MATNR", "WERKS", "KWMENG", "VRKME", "NETWR", "WAERK"};
// The ABAP data of one line of kVbapFields: C10 N6 C18 C4 P8 C3 P8 C5.
constexpr double kVbapLineBytes = 62;

Lines VbapQuery() {
  Lines p = Declarations({{"VBAP", kVbapFields}});
  Add(p, Frame());
  Add(p, ReadForm(0, true, "VBAP", kVbapFields, {}, {}));
  return p;
}

Lines LinkQuery() {
  const Lines header = {"VBELN", "ERDAT", "KUNNR", "NETWR"};
  const Lines items = {"POSNR", "MATNR", "KWMENG", "NETWR"};
  Lines p = Declarations({{"VBAK", header}, {"VBAP", items}});
  Add(p, Frame());
  Add(p, ReadForm(0, false, "VBAK", header, {}, {}));
  const Lines link = {"data: begin of linkFields,", "0 like content-0-0,", "end of linkFields.",
                      "statics lastLink like linkFields.", "statics linksread type i value 0.",
                      "linkFields-0 = content-0-0.", "if linkFields EQ lastLink and linksread eq 1.", "requery = 0.",
                      "else.", "lastLink = linkFields.", "linksread = 1.", "requery = 1.", "endif."};
  Add(p, ReadForm(1, true, "VBAP", items, link, {"VBELN = content-0-0"}));
  return p;
}

// Only the internal table: the VBAP lines selected and counted.
Lines TableOnly() {
  Lines p = Declarations({{"VBAP", kVbapFields}});
  Add(p, {"FORM getdata tables datatab structure zqdtab1024.",
          "statics: temptab like content-0 occurs 0 with header line.", "data n type i.", "select"});
  Add(p, kVbapFields);
  Add(p, {"from VBAP", "into table temptab.", "describe table temptab lines n.", "datatab-text = n.",
          "append datatab.", "endform."});
  return p;
}

std::string SystemAt(const std::string& dir, int scale) {
  std::string path = dir + "/demo-" + std::to_string(scale) + ".db";
  if (!std::filesystem::exists(path)) {
    std::string error;
    std::string partial = path + ".new";
    std::filesystem::remove(partial);
    if (!r3sim::CreateDemoSystem(partial, scale, error)) {
      std::fprintf(stderr, "cannot make the demo system: %s\n", error.c_str());
      std::exit(1);
    }
    std::filesystem::rename(partial, path);
  }
  return path;
}

struct Run {
  bool ok = false;
  std::string message;
  double seconds = 0;
  long long records = 0;  // the record count getdata put in front
  long long heapPeak = 0;  // bytes above the heap in use before the run
};

Run RunOnce(const std::string& system, const Lines& program) {
  std::string error;
  std::unique_ptr<r3sim::SapSystem> sys = r3sim::SapSystem::Open(system, error);
  if (!sys) {
    std::fprintf(stderr, "cannot open %s: %s\n", system.c_str(), error.c_str());
    std::exit(1);
  }
  abap::Session session{"100", "DEMO", "E"};
  Run run;
  long long before = liveBytes.load();
  peakBytes = before;
  auto start = std::chrono::steady_clock::now();
  abap::GetdataOutcome outcome = abap::RunGetdata(program, session, sys.get());
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.heapPeak = peakBytes.load() - before;
  run.ok = outcome.status == abap::GetdataOutcome::Status::Ok && !outcome.datatab.empty();
  run.message = outcome.message;
  if (run.ok) {
    // "<digits>:<count>:" or, for TableOnly, the count itself.
    const std::string& first = outcome.datatab[0];
    size_t colon = first.find(':');
    run.records = std::atoll(colon == std::string::npos ? first.c_str() : first.c_str() + colon + 1);
  }
  return run;
}

// The best of a few runs, so that one disturbed run does not count.
Run Timed(const std::string& system, const Lines& program, int repeats) {
  Run best;
  for (int i = 0; i < repeats; ++i) {
    Run r = RunOnce(system, program);
    if (!r.ok) {
      std::fprintf(stderr, "run failed: %s\n", r.message.c_str());
      std::exit(1);
    }
    if (i == 0 || r.seconds < best.seconds) best = r;
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s DIR SMALL_SCALE LARGE_SCALE [HUGE_SCALE]\n", argv[0]);
    return 2;
  }
  std::string dir = argv[1];
  int small = std::atoi(argv[2]), large = std::atoi(argv[3]);
  std::filesystem::create_directories(dir);
  std::string smallSystem = SystemAt(dir, small), largeSystem = SystemAt(dir, large);

  struct Program {
    const char* name;
    Lines lines;
  };
  for (const Program& p : {Program{"vbap", VbapQuery()}, Program{"link", LinkQuery()}}) {
    Run s = Timed(smallSystem, p.lines, 3);
    Run l = Timed(largeSystem, p.lines, 1);
    std::printf("%s_small_records %lld\n", p.name, s.records);
    std::printf("%s_small_seconds %.4f\n", p.name, s.seconds);
    std::printf("%s_large_records %lld\n", p.name, l.records);
    std::printf("%s_large_seconds %.4f\n", p.name, l.seconds);
    std::printf("%s_rows_per_second %.0f\n", p.name, static_cast<double>(l.records) / l.seconds);
    std::printf("%s_linearity %.3f\n", p.name,
                (l.seconds / s.seconds) / (static_cast<double>(l.records) / static_cast<double>(s.records)));
    std::fflush(stdout);
  }

  Run table = Timed(largeSystem, TableOnly(), 1);
  double perLine = static_cast<double>(table.heapPeak) / static_cast<double>(table.records);
  std::printf("table_lines %lld\n", table.records);
  std::printf("table_bytes_per_line %.1f\n", perLine);
  std::printf("table_bytes_per_data_byte %.2f\n", perLine / kVbapLineBytes);
  std::fflush(stdout);

  if (argc > 4) {
    std::string hugeSystem = SystemAt(dir, std::atoi(argv[4]));
    Run h = RunOnce(hugeSystem, VbapQuery());
    std::printf("huge_completed %d\n", h.ok ? 1 : 0);
    std::printf("huge_records %lld\n", h.records);
    std::printf("huge_seconds %.1f\n", h.seconds);
    if (!h.ok) std::printf("huge_message %s\n", h.message.c_str());
  }
  return 0;
}
