// The header of an opened ABAP data cluster: which cluster database table,
// area and piece it is read from, as the server's ZCLUSTDATA row describes
// it, and how many of the data file's fields are cluster key fields.
#pragma once

#include <cstdint>

namespace r3 {

struct ClusterInfo {
  char dbName[31];     // cluster database table (ZCLUSTDATA-DBNAME)
  char areaId[3];      // cluster area (ZCLUSTDATA-RELID)
  char pieceName[73];  // ZCLUSTDATA-PIECENAME
  char pieceClass[2];  // ZCLUSTDATA-PIECECLASS; "B" marks a piece that is one field
  char refTable[31];   // ZCLUSTDATA-REFTAB
  char refField[31];   // ZCLUSTDATA-REFFIELD
  std::int32_t keyCount;  // the first keyCount fields of the data file are the keys
};

}  // namespace r3
