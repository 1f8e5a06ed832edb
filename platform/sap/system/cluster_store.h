// ABAP data clusters in cluster database tables laid out as SAP lays them
// out: client (when client-dependent), RELID (area), SRTFD (cluster key),
// SRTF2 (continuation line, from 0), further data columns, CLUSTR (bytes
// used in the line) and CLUSTD (the bytes). The bytes of a cluster are an
// encoding of this stand-in's own, cut into lines of CLUSTD's length.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "abap/system_services.h"
#include "sqlite_db.h"

namespace r3sim {

// One piece of a cluster as EXPORT wrote it: an internal table (class T),
// a structure (S) or a single field (B).
struct ClusterPieceData {
  std::string name;  // upper case
  char pieceClass = 'T';
  abap::ClusterPiece piece;
};

std::string EncodeCluster(const std::vector<ClusterPieceData>& pieces);
// Throws abap::SystemFailure (IMPORT_FORMAT_ERROR) for bytes that are not a
// cluster of this encoding.
std::vector<ClusterPieceData> DecodeCluster(const std::string& bytes);

// Checks that a dictionary table has the columns of a cluster database
// table; throws abap::SystemFailure when it does not.
void CheckClusterTable(const abap::DictStructure& dbtab);

// The cluster key as SRTFD stores it: the key's characters cut to SRTFD's
// length, trailing blanks dropped (as ABAP compares ID with SRTFD).
std::string ClusterKey(const abap::DictStructure& dbtab, const std::string& key);

// EXPORT ... TO DATABASE: replaces the cluster stored under client, area
// and key. Values are converted to their fields' types first.
void WriteCluster(Database& db, const abap::DictStructure& dbtab, const std::string& client,
                  const std::string& area, const std::string& key, const std::vector<ClusterPieceData>& pieces);

// Whether a cluster is stored under client, area and key.
bool ClusterExists(Database& db, const abap::DictStructure& dbtab, const std::string& client,
                   const std::string& area, const std::string& key);

// IMPORT piece FROM DATABASE: nullopt when the cluster or the piece is not
// there.
std::optional<abap::ClusterPiece> ReadClusterPiece(Database& db, const abap::DictStructure& dbtab,
                                                   const std::string& client, const std::string& area,
                                                   const std::string& key, const std::string& piece);

}  // namespace r3sim
