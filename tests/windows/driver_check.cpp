// The report engine's view of r3driver.dll, run under Wine: load the DLL by
// name, find every export by name and by ordinal, call each fixed answer
// both ways with the stack pointer measured, and read the string table and
// the bitmaps from the DLL's resources.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <cstdarg>

#include "call_stdcall.h"
#include "check_count.h"
#include "export_table.h"
#include "join_type.h"

namespace {

using check_count::Check;

struct Export {
  const char* name;
  int ordinal;
  int slots;
};

// The export table of r3driver.def: name, ordinal and argument slots.
#define R3_EXPORT_ENTRY(name, ordinal, slots) {#name, ordinal, slots},
const Export kExports[] = {R3_EXPORT_TABLE(R3_EXPORT_ENTRY)};
#undef R3_EXPORT_ENTRY

// Names that are one function under several names.
const char* const kSharedBodies[][3] = {
    {"SQLCanFetchDataFileInfo", "SQLCanReadRangeOfValues", "SQLCanRecognizeDataFile"},
    {"SQLCanFetchNRecurringRecords", "SQLCanReadSortedOrder", nullptr},
    {"SQLCanUseFileLocking", "SQLCanUseRecordLocking", nullptr},
    {"SQLChooseSQLTable", "SQLLogOnSQLServerWithPrivateInfo", nullptr},
    {"SQLFetchTableParamInfo", "SQLPromptForTableParams", nullptr},
    {"SQLFreeMemoField", "SQLUseFileLocking", "SQLUseRecordLocking"},
};

HMODULE driver = nullptr;


const Export* Find(const char* name) {
  for (const Export& e : kExports) {
    if (std::strcmp(e.name, name) == 0) return &e;
  }
  return nullptr;
}

// An output area with guard bytes on both sides of the bytes an export may
// write.
struct Guarded {
  static constexpr unsigned char kGuard = 0xA5;
  unsigned char bytes[16];
  Guarded() { std::memset(bytes, kGuard, sizeof bytes); }
  std::uint32_t Slot() { return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(bytes + 4)); }
  // True when exactly the width bytes at the slot hold value.
  bool Holds(std::uint32_t value, int width) const {
    for (int i = 0; i < 16; ++i) {
      bool inside = i >= 4 && i < 4 + width;
      unsigned char want = inside ? static_cast<unsigned char>(value >> (8 * (i - 4))) : kGuard;
      if (bytes[i] != want) return false;
    }
    return true;
  }
};

std::uint32_t Slot(const void* p) {
  return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(p));
}

// Calls export `name`, found by name or by ordinal, and checks that it
// removed exactly its slots from the stack. Returns its result.
std::int32_t Call(const char* name, bool byOrdinal, const std::uint32_t* slots) {
  const Export* e = Find(name);
  FARPROC function = byOrdinal ? GetProcAddress(driver, MAKEINTRESOURCEA(e->ordinal))
                               : GetProcAddress(driver, name);
  const char* how = byOrdinal ? "by ordinal" : "by name";
  if (function == nullptr) {
    Check(false, "%s (%s): not found", name, how);
    return -1;
  }
  std::int32_t result = -1;
  std::int32_t moved = CallStdcall(reinterpret_cast<const void*>(function), slots, e->slots, &result);
  Check(moved == 0, "%s (%s): stack pointer moved by %ld", name, how, static_cast<long>(moved));
  return result;
}

void CheckExportTable() {
  for (const Export& e : kExports) {
    FARPROC byName = GetProcAddress(driver, e.name);
    FARPROC byOrdinal = GetProcAddress(driver, MAKEINTRESOURCEA(e.ordinal));
    Check(byName != nullptr, "%s: exported by name", e.name);
    Check(byName == byOrdinal, "%s: has ordinal %d", e.name, e.ordinal);
  }
  for (const auto& body : kSharedBodies) {
    FARPROC first = GetProcAddress(driver, body[0]);
    for (int i = 1; i < 3 && body[i] != nullptr; ++i) {
      Check(GetProcAddress(driver, body[i]) == first, "%s: same function as %s", body[i],
            body[0]);
    }
  }
}

struct Answer {
  const char* name;
  int outputs;           // pointer slots written, first to last
  int width;             // bytes written through each
  std::uint32_t values[3];
};

void CheckFixedAnswers(bool byOrdinal) {
  const Answer answers[] = {
      {"PhysSQLVersionNumber", 2, 2, {1, 52}},
      {"SQLCanFetchDataFileIndexInfo", 1, 4, {1}},
      {"SQLCanBuildIndex", 1, 4, {0}},
      {"SQLCanFetchDataFileInfo", 1, 2, {1}},
      {"SQLCanReadRangeOfValues", 1, 2, {1}},
      {"SQLCanRecognizeDataFile", 1, 2, {1}},
      {"SQLCanFetchNRecurringRecords", 1, 2, {0}},
      {"SQLCanReadSortedOrder", 1, 2, {0}},
      {"SQLCanUseFileLocking", 2, 2, {0, 0}},
      {"SQLCanUseRecordLocking", 2, 2, {0, 0}},
      {"SQLServerCompatible", 3, 2, {1, 1, 0}},
  };
  for (const Answer& a : answers) {
    Guarded out[3];
    std::uint32_t slots[4] = {0, 0, 0, 0xDEADBEEF};
    for (int i = 0; i < a.outputs; ++i) slots[i] = out[i].Slot();
    Check(Call(a.name, byOrdinal, slots) == 0, "%s: result 0", a.name);
    for (int i = 0; i < a.outputs; ++i) {
      Check(out[i].Holds(a.values[i], a.width), "%s: output %d holds exactly %u in %d bytes",
            a.name, i + 1, static_cast<unsigned>(a.values[i]), a.width);
    }
  }
  const std::uint32_t junk[4] = {0, 0xDEADBEEF, 1, 0};
  for (const char* name : {"SQLChooseSQLTable", "SQLLogOnSQLServerWithPrivateInfo",
                           "SQLFreeMemoField", "SQLUseFileLocking", "SQLUseRecordLocking",
                           "SQLFetchMemoField"}) {
    Check(Call(name, byOrdinal, junk) == 8, "%s: result 8", name);
  }
  for (const char* name : {"SQLInitPhysicalDatabase", "SQLTermPhysicalDatabase"}) {
    Check(Call(name, byOrdinal, junk) == 0, "%s: result 0", name);
  }
}

void CheckDatabaseName(bool byOrdinal) {
  char* names[3] = {nullptr, reinterpret_cast<char*>(1), reinterpret_cast<char*>(1)};
  Guarded count;
  std::uint32_t fetch[5] = {Slot(names), 0, count.Slot(), 0, 0};
  Check(Call("SQLFetchDatabaseNameVer17", byOrdinal, fetch) == 0, "database name: result 0");
  Check(count.Holds(1, 2), "database name: count 1");
  Check(names[0] != nullptr && std::strcmp(names[0], "SAP Table or Cluster via RFC") == 0,
        "database name: text");
  Check(names[1] == reinterpret_cast<char*>(1), "database name: entry 1 untouched");
  char* handedOut = names[0];
  std::uint32_t release[3] = {Slot(names), 1, 0};
  Check(Call("SQLFreeDatabaseNameVer17", byOrdinal, release) == 0, "database name free: result 0");
  Check(names[0] == handedOut, "database name free: pointer not cleared");
}

void CheckJoinOptions(bool byOrdinal) {
  struct Record {
    std::uint16_t code;
    char text[255];
  };
  static_assert(sizeof(Record) == 258 || sizeof(Record) == 257, "layout");
  Record* records[8];
  for (Record*& r : records) r = reinterpret_cast<Record*>(1);
  Guarded count;
  std::uint32_t fetch[4] = {Slot(records), 0, count.Slot(), 0};
  Check(Call("SQLFetchJoinOptionInfo", byOrdinal, fetch) == 0, "join options: result 0");
  Check(count.Holds(7, 2), "join options: count 7");
  const std::uint16_t codes[7] = {r3::kEqualJoin,          r3::kLeftOuterJoin,   r3::kGreaterJoin, r3::kLessJoin,
                                  r3::kGreaterOrEqualJoin, r3::kLessOrEqualJoin, r3::kNotEqualJoin};
  const char* texts[7] = {"=    Equal Join",   "*=    Left Outer Join",  ">    Greater Than",
                          "<    Less Than",    ">=    Greater or Equal", "<=    Less or Equal",
                          "<>    Not Equal"};
  for (int i = 0; i < 7; ++i) {
    const unsigned char* raw = reinterpret_cast<const unsigned char*>(records[i]);
    bool present = records[i] != nullptr && records[i] != reinterpret_cast<Record*>(1);
    Check(present, "join option %d: handed out", i);
    if (!present) continue;
    Check((raw[0] | raw[1] << 8) == codes[i], "join option %d: code %u", i, codes[i]);
    Check(std::strcmp(reinterpret_cast<const char*>(raw + 2), texts[i]) == 0,
          "join option %d: text \"%s\"", i, texts[i]);
  }
  Check(records[7] == reinterpret_cast<Record*>(1), "join options: entry 7 untouched");
  std::uint32_t release[3] = {Slot(records), 7, 0};
  Check(Call("SQLFreeJoinOptionInfo", byOrdinal, release) == 0, "join options free: result 0");
  bool cleared = true;
  for (int i = 0; i < 7; ++i) cleared = cleared && records[i] == nullptr;
  Check(cleared, "join options free: entries cleared");
}

void CheckBitmapName(bool byOrdinal) {
  HMODULE module = nullptr;
  char* base = nullptr;
  std::uint32_t fetch[3] = {Slot(&module), Slot(&base), 0};
  Check(Call("SQLFetchDatabasebitmap", byOrdinal, fetch) == 0, "bitmap: result 0");
  Check(module == driver, "bitmap: the driver's own module handle");
  Check(base != nullptr && std::strcmp(base, "SAPBMP") == 0, "bitmap: base name SAPBMP");
  std::uint32_t release[2] = {Slot(&base), 0};
  Check(Call("SQLFreeDatabasebitmap", byOrdinal, release) == 0, "bitmap free: result 0");
  Check(base == nullptr, "bitmap free: pointer cleared");
}

void CheckStrings() {
  struct Entry {
    UINT id;
    const char* text;
  };
  const Entry entries[] = {
      {10, "7"},
      {100, "=    Equal Join"},        {101, "*=    Left Outer Join"},
      {102, ">    Greater Than"},      {103, "<    Less Than"},
      {104, ">=    Greater or Equal"}, {105, "<=    Less or Equal"},
      {106, "<>    Not Equal"},        {200, "3"},
      {201, "4"},                      {202, "7"},
      {203, "8"},                      {204, "9"},
      {205, "10"},                     {206, "11"},
  };
  for (const Entry& e : entries) {
    char text[256] = {};
    int length = LoadStringA(driver, e.id, text, sizeof text);
    Check(length == static_cast<int>(std::strlen(e.text)) && std::strcmp(text, e.text) == 0,
          "string %u reads \"%s\", got \"%s\"", e.id, e.text, text);
  }
}

void CheckBitmaps() {
  for (const char* name : {"SAPBMPU", "SAPBMPS", "SAPBMPX"}) {
    HRSRC resource = FindResourceA(driver, name, MAKEINTRESOURCEA(2) /* RT_BITMAP */);
    Check(resource != nullptr, "bitmap %s: in the resources", name);
    if (resource == nullptr) continue;
    const auto* header =
        static_cast<const BITMAPINFOHEADER*>(LockResource(LoadResource(driver, resource)));
    Check(header != nullptr && header->biWidth == 142 && header->biHeight == 43,
          "bitmap %s: 142 x 43", name);
    Check(header != nullptr && header->biBitCount == 4 && header->biCompression == BI_RGB &&
              (header->biClrUsed == 0 || header->biClrUsed == 16),
          "bitmap %s: 4 bits per pixel, uncompressed, 16 colours", name);
    HBITMAP bitmap = LoadBitmapA(driver, name);
    Check(bitmap != nullptr, "bitmap %s: LoadBitmapA", name);
    if (bitmap == nullptr) continue;
    BITMAP info{};
    Check(GetObjectA(bitmap, sizeof info, &info) == sizeof info && info.bmWidth == 142 &&
              info.bmHeight == 43,
          "bitmap %s: loaded as 142 x 43", name);
    DeleteObject(bitmap);
  }
}

}  // namespace

int main() {
  driver = LoadLibraryA("r3driver.dll");
  if (driver == nullptr) {
    std::printf("FAIL: LoadLibraryA(\"r3driver.dll\"), error %lu\n", GetLastError());
    return 1;
  }
  CheckExportTable();
  for (bool byOrdinal : {false, true}) {
    CheckFixedAnswers(byOrdinal);
    CheckDatabaseName(byOrdinal);
    CheckJoinOptions(byOrdinal);
    CheckBitmapName(byOrdinal);
  }
  CheckStrings();
  CheckBitmaps();
  FreeLibrary(driver);
  return check_count::Summary("driver_check");
}
