// What the random reports are made of: the demo system's tables with their
// fields as the dictionary (DD03L) describes them, its ABAP data clusters
// with their key and piece fields, the pairs of fields that make sense to
// link, and the values each field holds in the logon client. Read from the
// system file, not through the driver. SQL cannot read a cluster's packed
// pieces, so each data cluster is decoded once into a table of its rows in
// a file of its own, which SQL on the system file sees beside the tables.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct sqlite3_stmt;

namespace r3test::differential {

struct CatalogField {
  std::string name;
  char inttype = 'C';  // DD03L INTTYPE
  std::string datatype;
  int length = 0;  // DD03L LENG
  int decimals = 0;

  bool IsMemo() const { return inttype == 'C' && length > 255; }
  // Raw fields have no value type the report engine can take.
  bool Deliverable() const { return inttype != 'X'; }
  bool Selectable() const { return Deliverable() && !IsMemo(); }
  // The value type of a selection value on the field.
  std::uint16_t ValueType() const;
};

// A data file of the random reports.
struct CatalogTable {
  std::string name;      // "CL " and the display name for a data cluster
  std::string tabclass;  // TRANSP, VIEW, POOL, CLUSTER, or DATA CLUSTER
  bool client = false;   // the first field is the client
  std::vector<CatalogField> fields;
  int keyCount = 0;  // of a data cluster: its first fields are its key

  bool IsDataCluster() const { return tabclass == "DATA CLUSTER"; }

  const CatalogField& Field(const std::string& field) const;
  int FieldIndex(const std::string& field) const;
};

// Two fields that hold the same kind of value; ordered when comparisons
// between them mean something too.
struct LinkCandidate {
  std::string tableA, fieldA, tableB, fieldB;
  bool ordered = false;
};

class Catalog {
 public:
  // Reads the tables of the random reports from the demo system file.
  static Catalog Load();

  const std::vector<CatalogTable>& Tables() const { return tables_; }
  const CatalogTable& Table(const std::string& name) const;
  const std::vector<LinkCandidate>& Links() const { return links_; }
  // The distinct values of a field in client 100, as SQL gives them as text
  // (UTF-8); floats only those whose hundredfold is a number.
  const std::vector<std::string>& Values(const std::string& table, const std::string& field) const;
  std::size_t RowCount(const std::string& table) const;

  // Runs an SQL query on the system file, the data clusters' rows beside
  // its tables (a data cluster's table has its data file's name), and hands
  // the statement to row once per result row. A query that cannot be
  // prepared fails the current test.
  void ForEachRow(const std::string& sql, const std::function<void(sqlite3_stmt*)>& row) const;

 private:
  class ClusterRows;
  void AddDataClusters();

  std::shared_ptr<ClusterRows> clusterRows_;
  std::vector<CatalogTable> tables_;
  std::vector<LinkCandidate> links_;
  std::map<std::string, std::vector<std::string>> values_;
  std::map<std::string, std::size_t> rowCounts_;
};

}  // namespace r3test::differential
