// Internal tables: fixed-length blank lines, 1-based access, emptying and
// deleting, and the refusal of dead or made-up handles.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "rfc_api.h"
#include "rfc_testing.h"

namespace {

std::string LineText(ITAB_H table, unsigned n) {
  const char* line = static_cast<const char*>(ItGetLine(table, n));
  return line != nullptr ? std::string(line, ItLeng(table)) : "<null>";
}

TEST(InternalTables, NewLinesAreBlankAndNumberedFromOne) {
  ITAB_H table = ItCreate("KVR_GETDATA_SOURCE", 72, 0, 0);
  ASSERT_NE(table, ITAB_NULL);
  EXPECT_EQ(ItLeng(table), 72u);
  EXPECT_EQ(ItGetLine(table, 1), nullptr) << "an empty table has no line 1";

  char* first = static_cast<char*>(ItAppLine(table));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(std::string(first, 72), std::string(72, ' '));
  std::memcpy(first, "REPORT x.", 9);
  char* second = static_cast<char*>(ItAppLine(table));
  std::memcpy(second, "FORM getdata", 12);

  EXPECT_EQ(ItFill(table), 2u);
  EXPECT_EQ(ItGetLine(table, 0), nullptr) << "lines count from 1";
  EXPECT_EQ(LineText(table, 1).substr(0, 9), "REPORT x.");
  EXPECT_EQ(LineText(table, 2).substr(0, 12), "FORM getdata");
  EXPECT_EQ(ItGetLine(table, 3), nullptr);
  EXPECT_EQ(ItGetLine(table, 0xFFFFFFFFu), nullptr);
  EXPECT_EQ(ItDelete(table), 0);
}

TEST(InternalTables, FreeEmptiesAndTheTableStays) {
  ITAB_H table = ItCreate("KVR_DATA", 1024, 0, 0);
  ItAppLine(table);
  ItAppLine(table);
  EXPECT_EQ(ItFree(table), 0);
  EXPECT_EQ(ItFill(table), 0u);
  EXPECT_EQ(ItGetLine(table, 1), nullptr);
  char* line = static_cast<char*>(ItAppLine(table));
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(std::string(line, 1024), std::string(1024, ' ')) << "a reused table gives blank lines";
  EXPECT_EQ(ItDelete(table), 0);
}

TEST(InternalTables, DeletedAndUnknownHandlesAreRefused) {
  unsigned liveBefore = RfcTestLiveTables();
  ITAB_H table = ItCreate("T", 10, 0, 0);
  ItAppLine(table);
  EXPECT_EQ(RfcTestLiveTables(), liveBefore + 1);
  ASSERT_EQ(ItDelete(table), 0);
  EXPECT_EQ(RfcTestLiveTables(), liveBefore);

  // A new table must not take over the dead handle.
  ITAB_H other = ItCreate("U", 10, 0, 0);
  EXPECT_NE(other, table);

  const ITAB_H dead[] = {table, ITAB_NULL, reinterpret_cast<ITAB_H>(0x7fff0000)};
  for (ITAB_H handle : dead) {
    SCOPED_TRACE(reinterpret_cast<std::uintptr_t>(handle));
    EXPECT_EQ(ItAppLine(handle), nullptr);
    EXPECT_EQ(ItGetLine(handle, 1), nullptr);
    EXPECT_EQ(ItFill(handle), 0u);
    EXPECT_EQ(ItFree(handle), 1);
    EXPECT_EQ(ItDelete(handle), 1);
  }
  EXPECT_EQ(ItDelete(other), 0);
}

TEST(InternalTables, InjectedCreateFailureHitsExactlyTheNthCreate) {
  RfcTestReset();
  RfcTestFailItCreate(2);
  ITAB_H first = ItCreate("A", 8, 0, 0);
  ITAB_H second = ItCreate("B", 8, 0, 0);
  ITAB_H third = ItCreate("C", 8, 0, 0);
  EXPECT_NE(first, ITAB_NULL);
  EXPECT_EQ(second, ITAB_NULL);
  EXPECT_NE(third, ITAB_NULL);
  RFC_ERROR_INFO info;
  EXPECT_EQ(RfcLastError(&info), 0);
  EXPECT_STRNE(info.message, "");
  ItDelete(first);
  ItDelete(third);
  EXPECT_EQ(ItCreate("Z", 0, 0, 0), ITAB_NULL) << "a line length of 0 is refused";
}

}  // namespace
