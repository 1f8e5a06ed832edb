// What the random reports are made of: the demo system's tables with their
// fields as the dictionary (DD03L) describes them, the pairs of fields that
// make sense to link, and the values each field holds in the logon client.
// Read from the system file, not through the driver.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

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

struct CatalogTable {
  std::string name;
  std::string tabclass;  // TRANSP, VIEW, POOL or CLUSTER
  bool client = false;   // the first field is the client
  std::vector<CatalogField> fields;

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

 private:
  std::vector<CatalogTable> tables_;
  std::vector<LinkCandidate> links_;
  std::map<std::string, std::vector<std::string>> values_;
  std::map<std::string, std::size_t> rowCounts_;
};

}  // namespace r3test::differential
