// libr3driver.so as the report engine's loader sees it: exactly the 52
// exports of r3driver.def leave the library, and a few of them answer
// correctly when found with dlsym.
#include <dlfcn.h>
#include <elf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "export_table.h"
#include "exports.h"

namespace {

// The export names of the module-definition file.
std::set<std::string> DefinedExports() {
#define R3_EXPORT_NAME(name, ordinal, slots) #name,
  return {R3_EXPORT_TABLE(R3_EXPORT_NAME)};
#undef R3_EXPORT_NAME
}

// The symbols a shared object offers to others: the defined, global or weak,
// default-visibility entries of its dynamic symbol table.
std::set<std::string> DynamicSymbols(const char* path) {
  std::ifstream file(path, std::ios::binary);
  std::vector<char> image((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::set<std::string> names;
  if (image.size() < sizeof(Elf64_Ehdr)) return names;
  Elf64_Ehdr header;
  std::memcpy(&header, image.data(), sizeof header);
  auto section = [&](std::size_t i) {
    Elf64_Shdr s;
    std::memcpy(&s, image.data() + header.e_shoff + i * header.e_shentsize, sizeof s);
    return s;
  };
  for (std::size_t i = 0; i < header.e_shnum; ++i) {
    Elf64_Shdr symbols = section(i);
    if (symbols.sh_type != SHT_DYNSYM) continue;
    Elf64_Shdr strings = section(symbols.sh_link);
    for (std::size_t at = 0; at + sizeof(Elf64_Sym) <= symbols.sh_size; at += sizeof(Elf64_Sym)) {
      Elf64_Sym sym;
      std::memcpy(&sym, image.data() + symbols.sh_offset + at, sizeof sym);
      int binding = ELF64_ST_BIND(sym.st_info);
      if (sym.st_shndx == SHN_UNDEF || sym.st_name == 0) continue;
      if (binding != STB_GLOBAL && binding != STB_WEAK) continue;
      if (ELF64_ST_VISIBILITY(sym.st_other) != STV_DEFAULT) continue;
      names.insert(image.data() + strings.sh_offset + sym.st_name);
    }
  }
  return names;
}

class SharedLibraryTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { library_ = dlopen(R3_DRIVER_LIBRARY, RTLD_NOW | RTLD_LOCAL); }
  static void TearDownTestSuite() {
    if (library_ != nullptr) dlclose(library_);
  }
  void SetUp() override { ASSERT_NE(library_, nullptr) << dlerror(); }

  static void* library_;
};

void* SharedLibraryTest::library_ = nullptr;

// The export `name` found with dlsym, typed like its declaration in
// exports.h (decltype only: the test does not link the driver).
#define R3_FIND(name) reinterpret_cast<decltype(&::name)>(dlsym(library_, #name))

TEST_F(SharedLibraryTest, ExportsExactlyTheFiftyTwoNames) {
  std::set<std::string> expected = DefinedExports();
  ASSERT_EQ(expected.size(), 52u);
  std::set<std::string> actual = DynamicSymbols(R3_DRIVER_LIBRARY);
  std::vector<std::string> missing, extra;
  std::set_difference(expected.begin(), expected.end(), actual.begin(), actual.end(),
                      std::back_inserter(missing));
  std::set_difference(actual.begin(), actual.end(), expected.begin(), expected.end(),
                      std::back_inserter(extra));
  EXPECT_TRUE(missing.empty()) << "missing: " << ::testing::PrintToString(missing);
  EXPECT_TRUE(extra.empty()) << "also exported: " << ::testing::PrintToString(extra);
  for (const std::string& name : expected) {
    EXPECT_NE(dlsym(library_, name.c_str()), nullptr) << name;
  }
}

TEST_F(SharedLibraryTest, FixedAnswersWriteExactlyTheirBytes) {
  alignas(4) unsigned char bytes[12];
  std::memset(bytes, 0xA5, sizeof bytes);
  auto* version = R3_FIND(PhysSQLVersionNumber);
  ASSERT_NE(version, nullptr);
  std::uint16_t* major = reinterpret_cast<std::uint16_t*>(bytes + 2);
  std::uint16_t* minor = reinterpret_cast<std::uint16_t*>(bytes + 6);
  EXPECT_EQ(version(major, minor, 0), 0);
  const unsigned char expected[12] = {0xA5, 0xA5, 1, 0, 0xA5, 0xA5, 52, 0, 0xA5, 0xA5, 0xA5, 0xA5};
  EXPECT_EQ(std::memcmp(bytes, expected, sizeof bytes), 0);

  struct Width {
    const char* name;
    std::size_t bytes;
  };
  for (Width w : {Width{"SQLCanBuildIndex", 4}, Width{"SQLCanFetchDataFileIndexInfo", 4},
                  Width{"SQLCanReadSortedOrder", 2}}) {
    SCOPED_TRACE(w.name);
    auto* answer = reinterpret_cast<std::int32_t (*)(void*, r3::R3Unused)>(dlsym(library_, w.name));
    ASSERT_NE(answer, nullptr);
    alignas(4) unsigned char area[12];
    std::memset(area, 0xA5, sizeof area);
    std::memset(area + 4, 0x5A, 4);  // a value neither answer is
    EXPECT_EQ(answer(area + 4, 0), 0);
    std::size_t written = 0;
    for (std::size_t i = 4; i < 8; ++i) written += area[i] != 0x5A;
    EXPECT_EQ(written, w.bytes);
    for (std::size_t i : {0u, 1u, 2u, 3u, 8u, 9u, 10u, 11u}) EXPECT_EQ(area[i], 0xA5) << "byte " << i;
  }
}

TEST_F(SharedLibraryTest, UnsupportedCallsAnswerEightWithNullArguments) {
  for (const char* name : {"SQLChooseSQLTable", "SQLLogOnSQLServerWithPrivateInfo"}) {
    auto* call = reinterpret_cast<decltype(&::SQLChooseSQLTable)>(dlsym(library_, name));
    ASSERT_NE(call, nullptr) << name;
    EXPECT_EQ(call(0, 0, 0, 0), 8) << name;
  }
}

TEST_F(SharedLibraryTest, JoinOptionsAreHandedOut) {
  auto* fetch = R3_FIND(SQLFetchJoinOptionInfo);
  auto* release = R3_FIND(SQLFreeJoinOptionInfo);
  ASSERT_NE(fetch, nullptr);
  ASSERT_NE(release, nullptr);
  r3::JoinOptionRecord* records[7] = {};
  std::uint16_t count = 0;
  ASSERT_EQ(fetch(records, 0, &count, 0), 0);
  ASSERT_EQ(count, 7);
  const std::uint16_t codes[7] = {r3::kEqualJoin,          r3::kLeftOuterJoin,   r3::kGreaterJoin, r3::kLessJoin,
                                  r3::kGreaterOrEqualJoin, r3::kLessOrEqualJoin, r3::kNotEqualJoin};
  const char* texts[7] = {"=    Equal Join",        "*=    Left Outer Join", ">    Greater Than",
                          "<    Less Than",         ">=    Greater or Equal", "<=    Less or Equal",
                          "<>    Not Equal"};
  for (int i = 0; i < 7; ++i) {
    ASSERT_NE(records[i], nullptr);
    EXPECT_EQ(records[i]->code, codes[i]);
    EXPECT_STREQ(records[i]->text, texts[i]);
  }
  EXPECT_EQ(release(records, count, 0), 0);
}

TEST_F(SharedLibraryTest, TheBitmapModuleIsTheLibraryItself) {
  auto* fetch = R3_FIND(SQLFetchDatabasebitmap);
  auto* release = R3_FIND(SQLFreeDatabasebitmap);
  ASSERT_NE(fetch, nullptr);
  void* module = nullptr;
  char* base = nullptr;
  ASSERT_EQ(fetch(&module, &base, 0), 0);
  EXPECT_STREQ(base, "SAPBMP");
  Dl_info info{};
  ASSERT_NE(dladdr(reinterpret_cast<void*>(fetch), &info), 0);
  EXPECT_EQ(module, info.dli_fbase);
  EXPECT_EQ(release(&base, 0), 0);
}

}  // namespace
