// The active dictionary of a system file: reading tables, views and
// structures from DD02L/DD03L, and defining new ones (the SQL object and
// its dictionary entries together).
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "abap/system_services.h"
#include "sqlite_db.h"

namespace r3sim {

// One field as the dictionary describes it, with the reference field of a
// currency or quantity. A field named ".INCLUDE" is the marker row of an
// included structure (precfield): its fields follow it as fields of their own.
struct FieldDefinition {
  abap::DictField field;
  std::string reftable;
  std::string reffield;
  std::string domname;    // the data element's domain; empty: a predefined type
  std::string precfield;  // the structure a marker row includes
};

// True for the marker rows (".INCLUDE"), which have no column of their own.
bool IsIncludeMarker(const FieldDefinition& def);

struct TableDefinition {
  std::string name;
  std::string tabclass = "TRANSP";  // TRANSP POOL CLUSTER VIEW INTTAB
  std::string sqltab;               // pool or cluster a POOL/CLUSTER table belongs to
  std::string viewclass;            // D for a database view
  std::string contflag = "A";       // delivery class
  bool active = true;               // false: only an inactive version (AS4LOCAL N)
  std::vector<std::pair<std::string, std::string>> texts;  // language, DDTEXT
  std::optional<std::string> authGroup;  // TDDAT-CCLASS; nullopt: no TDDAT entry
  std::vector<FieldDefinition> fields;
  std::string viewQuery;  // VIEW: SQL SELECT giving the fields in order
};

// Convenience for building definitions: a field from its data type, whose
// data element (the field's name unless given) has a domain of its own name.
FieldDefinition Field(std::string name, std::string datatype, int leng, int decimals = 0, bool key = false,
                      std::string rollname = "");
FieldDefinition KeyField(std::string name, std::string datatype, int leng, int decimals = 0,
                         std::string rollname = "");

// Creates the SQL table or view (nothing for INTTAB structures, and nothing
// for an inactive definition) and writes the DD02L, DD02T, DD03L and TDDAT
// entries. A data element that DD04L does not know yet gets the type of the
// field and its domain (DD01L, when it has one): how the demo's and the
// dictionary's own elements get theirs.
void DefineTable(Database& db, const TableDefinition& table);

// Writes a data element's text in one language into DD04T.
void DefineDataElementText(Database& db, const std::string& rollname, const std::string& language,
                           const std::string& text);

// The dictionary's own tables and structures: DD01L, DD01T, DD02L, DD02T,
// DD02V, DD03L, DD04L, DD04T, DD07L, DD07T, TDDAT, TFDIR, ZCLUSTDATA,
// ZCLUSTKEY, DFIES, RFC_FIELDS, ZQDTAB1024.
void CreateDictionary(Database& db);

// True for the names of those objects, which nothing may replace.
bool IsDictionaryObject(const std::string& name);

// The active version of a table, view or structure; nullopt when the name
// is unknown or has no active version. Throws DbError on a broken file.
std::optional<abap::DictStructure> ReadStructure(Database& db, const std::string& name);

// Byte offsets of the fields of a structure, with ABAP's alignment, and its
// total length rounded up to the strictest alignment.
std::vector<int> FieldOffsets(const std::vector<abap::DictField>& fields, int& totalLength);

}  // namespace r3sim
