// DataFileHandle: the driver's record of one opened SAP table, view, pool
// table, cluster table or ABAP data cluster. Its address is the data-file
// handle the report engine holds from the open to the close.
#pragma once

#include <cstdint>

#include "frame/driver_heap.h"

namespace r3 {

struct ClusterInfo;
class RowSet;
struct ProgramLines;
struct QueryState;
struct RecordLayout;

// What tableClass says about the data file.
enum TableClass : std::int32_t {
  kTransparentTable = 0,  // also every dictionary class the driver does not know
  kPoolTable = 1,
  kClusterTable = 2,
  kView = 3,
  kDataCluster = 4,
};

// Longest name a handle keeps (its buffer holds one byte more).
inline constexpr int kDataFileNameMax = 79;

struct DataFileHandle : HeapObject {
  DataFileHandle() noexcept = default;
  // Frees everything the handle owns (the row set, the cluster header, the
  // kept program, the record layout) and gives up its share of the query
  // state, whose last share releases it with its memo files.
  ~DataFileHandle();
  DataFileHandle(const DataFileHandle&) = delete;
  DataFileHandle& operator=(const DataFileHandle&) = delete;

  std::int32_t linkField = -1;     // field a linked lookup re-runs the query by; -1 none
  std::int32_t tableClass = 0;     // a TableClass
  ClusterInfo* cluster = nullptr;  // owned; ABAP data clusters only
  RowSet* rowSet = nullptr;        // owned; holds the field descriptions
  std::int32_t firstOfQuery = 0;   // 1: the primary data file of the current query
  std::int32_t lastOfQuery = 0;    // 1: the last data file; owns queryState
  std::int32_t hasClient = 0;      // 1: the first field has the data type CLNT
  char name[kDataFileNameMax + 1] = {};  // name as opened; clusters keep "CL "
  ProgramLines* savedProgram = nullptr;  // owned; the query kept for lookups
  QueryState* queryState = nullptr;      // shared by the data files of one query
  RecordLayout* recordLayout = nullptr;  // owned; where the fields go in the records
};

}  // namespace r3
