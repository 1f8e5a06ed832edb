// The cluster field list: a program that reads how the server describes an
// ABAP data cluster piece (ZCLUSTDATA) and its cluster keys (ZCLUSTKEY),
// checks that the user may display the cluster database table, and returns
// the header and the key and data fields.
#pragma once

#include <cstdint>

#include "frame/driver_heap.h"
#include "interface/result_codes.h"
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
// prefix; on kOk *fields receives a new heap array of *fieldCount
// descriptions (keys first), cluster the header, and tableClass
// kDataCluster. A display name over 30 characters is refused with kFailed
// before anything is sent. kOk, kFailed (errorText says why), kOutOfMemory
// or kRefused.
[[nodiscard]] Result ListClusterFields(SapConnection& connection, const char* name, FieldDescription** fields,
                                       std::int32_t* fieldCount, char* handleName, std::int32_t* tableClass,
                                       ClusterInfo& cluster, char* errorText);

}  // namespace r3
