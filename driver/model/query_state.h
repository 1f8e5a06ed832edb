// QueryState: what the driver keeps of one report query, shared by every
// data file of the query: the program output and its reader, the query row
// set whose columns are the delivered fields of all data files, and one memo
// store slot per column.
#pragma once

#include <cstdint>

#include "frame/driver_heap.h"
#include "rfc_api.h"

namespace r3 {

class MemoStore;
class ProgramOutputReader;
class RowSet;
struct DataFileHandle;

struct QueryState : HeapObject {
  QueryState() noexcept = default;
  // Releases the output table, the reader, the row set and the memo stores
  // (their files are deleted).
  ~QueryState();
  QueryState(const QueryState&) = delete;
  QueryState& operator=(const QueryState&) = delete;

  ITAB_H outputTable = ITAB_NULL;     // program output; made by the first run
  std::uint16_t columnCount = 0;      // query columns registered so far
  RowSet* rowSet = nullptr;           // owned; the query row
  MemoStore** memoStores = nullptr;   // owned; one slot per column, null for non-memo columns
  std::uint16_t memoSlotCount = 0;    // slots of memoStores
  ProgramOutputReader* outputReader = nullptr;  // owned; over outputTable
  // The memo store whose file did not take a long value of the current
  // output (a full disk): no further row of that output is delivered.
  MemoStore* unstoredMemo = nullptr;
  std::uint32_t users = 0;            // data files whose queryState is this one
};

// Points dataFile at state (null for none). A state that no data file points
// to any more is destroyed with its memo files.
void AttachQueryState(DataFileHandle& dataFile, QueryState* state) noexcept;

}  // namespace r3
