// The index and table-parameter records exchanged with the report engine.
// Every non-memo field of a data file is offered as a single-field index; the
// driver never produces table parameters but frees a record it is given back.
#pragma once

#include <cstdint>

#include "record_layout.h"

namespace r3 {

#pragma pack(push, 1)

// One index. Members named after their offset carry fixed values whose
// meaning belongs to the report engine.
struct IndexInfo {
  std::uint16_t word0;       // 0
  std::uint16_t keyCount;    // 1
  std::uint16_t* keyFields;  // keyCount field positions in the DataFileInfo, from 0; owned
  std::uint32_t dword8;      // 0
  std::uint16_t word12;      // 0
  std::uint16_t word14;      // 0
  std::uint16_t word16;      // 1
  std::uint16_t word18;      // 1
  std::uint32_t dword20;     // 0
  std::uint32_t dword24;     // 0
  std::uint16_t word28;      // 1
  std::uint16_t word30;      // 1
};

// The list of a data file's indexes; the bytes after the array carry nothing.
struct IndexList {
  std::uint16_t count;
  IndexInfo* indexes;  // count records; owned
  char unused[514];
};

// One table parameter as the report engine builds it: two owned blocks.
struct TableParamEntry {
  char unused0[6];
  void* firstBlock;   // at offset 6
  void* secondBlock;  // at offset 10
};

struct TableParamInfo {
  std::uint32_t dword0;
  TableParamEntry** entries;  // entryCount entry pointers; owned
  std::uint32_t entryCount;
};

#pragma pack(pop)

R3_CHECK_SIZE(IndexInfo, 32);
R3_CHECK_OFFSET(IndexInfo, keyCount, 2);
R3_CHECK_OFFSET(IndexInfo, keyFields, 4);
R3_CHECK_OFFSET(IndexInfo, dword8, 8);
R3_CHECK_OFFSET(IndexInfo, word12, 12);
R3_CHECK_OFFSET(IndexInfo, word14, 14);
R3_CHECK_OFFSET(IndexInfo, word16, 16);
R3_CHECK_OFFSET(IndexInfo, word18, 18);
R3_CHECK_OFFSET(IndexInfo, dword20, 20);
R3_CHECK_OFFSET(IndexInfo, dword24, 24);
R3_CHECK_OFFSET(IndexInfo, word28, 28);
R3_CHECK_OFFSET(IndexInfo, word30, 30);

R3_CHECK_SIZE(IndexList, 520);
R3_CHECK_OFFSET(IndexList, indexes, 2);

R3_CHECK_OFFSET(TableParamEntry, firstBlock, 6);
R3_CHECK_OFFSET(TableParamEntry, secondBlock, 10);
R3_CHECK_OFFSET(TableParamInfo, entries, 4);
R3_CHECK_OFFSET(TableParamInfo, entryCount, 8);

}  // namespace r3
