// The cluster field list: a program that reads how the server describes an
// ABAP data cluster piece (ZCLUSTDATA) and its cluster keys (ZCLUSTKEY),
// checks that the user may display the cluster database table, and returns
// the header and the key and data fields.
#pragma once

#include <cstdint>

#include "frame/driver_heap.h"
#include "model/cluster_info.h"
#include "model/field_description.h"

namespace r3 {

struct SapConnection;

// The prefix that marks an ABAP data cluster in the table list and the open.
inline constexpr char kClusterPrefix[] = "CL ";
inline constexpr int kClusterPrefixLength = 3;

// Piece B of the program for a cluster display name (quotes doubled).
HeapString ClusterFieldListPieceB(const char* displayName);

// Describes the cluster that name denotes ("CL " and the display name, up
// to its first "-"). handleName (80 bytes) receives that name with its
// prefix; on result 0 *fields receives a new heap array of *fieldCount
// descriptions (keys first), cluster the header, and tableClass 4. A
// display name over 30 characters is refused with 1 before anything is
// sent. Result 0, 1 (errorText says why), 2 or 4.
int ListClusterFields(SapConnection& connection, const char* name, FieldDescription** fields,
                      std::int32_t* fieldCount, char* handleName, std::int32_t* tableClass,
                      ClusterInfo& cluster, char* errorText);

}  // namespace r3
