#include "differential_catalog.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>

#include "demo_system.h"
#include "system/cluster_store.h"

namespace r3test::differential {
namespace {

// The demo system's data clusters; the test system's own addition (a piece
// that is never stored) is left out.
const char* const kDataClusters[] = {"PAYROLL_RESULTS", "PAYROLL_HEADER", "PAYROLL_CURRENCY", "PAYROLL_NOTE"};

// Every kind of data file a table query can open: transparent tables, a
// database view, a pool table, a cluster table, and a cluster database
// table read as the table it is.
const char* const kTables[] = {"MARA", "MAKT", "T001W", "KNA1", "VBAK", "VBAP", "ZKVR_TYPES", "ZKVR_LTEXT",
                               "ZKVR_MATV", "ZKVR_UNITT", "BSEG", "ZKVRINDX"};

const LinkCandidate kLinks[] = {
    {"MARA", "MATNR", "MAKT", "MATNR", false},        {"MARA", "MATNR", "VBAP", "MATNR", false},
    {"MARA", "MATNR", "ZKVR_MATV", "MATNR", false},   {"MAKT", "MATNR", "ZKVR_MATV", "MATNR", false},
    {"MAKT", "SPRAS", "ZKVR_MATV", "SPRAS", false},   {"MAKT", "SPRAS", "ZKVR_UNITT", "SPRAS", false},
    {"VBAK", "VBELN", "VBAP", "VBELN", false},        {"VBAK", "WAERK", "VBAP", "WAERK", false},
    {"VBAK", "NETWR", "VBAP", "NETWR", true},         {"VBAK", "KUNNR", "KNA1", "KUNNR", false},
    {"BSEG", "KUNNR", "KNA1", "KUNNR", false},        {"VBAK", "KUNNR", "BSEG", "KUNNR", false},
    {"VBAP", "WERKS", "T001W", "WERKS", false},       {"BSEG", "BUKRS", "T001W", "WERKS", false},
    {"KNA1", "LAND1", "T001W", "LAND1", false},       {"KNA1", "ORT01", "T001W", "ORT01", false},
    {"MARA", "MEINS", "ZKVR_UNITT", "MSEHI", false},  {"VBAP", "VRKME", "ZKVR_UNITT", "MSEHI", false},
    {"MARA", "GEWEI", "ZKVR_UNITT", "MSEHI", false},  {"VBAK", "WAERK", "BSEG", "PSWSL", false},
    {"VBAK", "ERDAT", "MARA", "ERSDA", true},         {"ZKVR_TYPES", "ID", "ZKVR_LTEXT", "ID", true},
    {"ZKVR_TYPES", "F_INT2", "ZKVR_LTEXT", "TXTLEN", true},
    {"ZKVR_TYPES", "F_DEC", "VBAK", "NETWR", true},   {"ZKVR_TYPES", "F_TIMS", "VBAK", "ERZET", true},
    {"ZKVR_TYPES", "F_INT4", "ZKVRINDX", "SRTF2", true},
    {"ZKVR_TYPES", "F_INT2", "ZKVRINDX", "CLUSTR", true},
    // Texts with a quote and a leading blank as link and lookup values.
    {"ZKVR_TYPES", "F_CHAR", "KNA1", "NAME1", true},
    {"CL PAYROLL_HEADER", "PERNR", "CL PAYROLL_RESULTS", "PERNR", true},
    {"CL PAYROLL_HEADER", "SEQNR", "CL PAYROLL_RESULTS", "SEQNR", false},
    {"CL PAYROLL_HEADER", "PERNR", "CL PAYROLL_CURRENCY", "PERNR", false},
    {"CL PAYROLL_HEADER", "WAERS", "CL PAYROLL_CURRENCY", "WAERS", false},
    {"CL PAYROLL_NOTE", "PERNR", "CL PAYROLL_HEADER", "PERNR", false},
    {"CL PAYROLL_HEADER", "WAERS", "VBAK", "WAERK", false},
    {"CL PAYROLL_RESULTS", "WAERS", "BSEG", "PSWSL", false},
    {"CL PAYROLL_HEADER", "BEGDA", "VBAK", "ERDAT", true},
    {"CL PAYROLL_RESULTS", "BETRG", "VBAK", "NETWR", true},
    {"ZKVR_TYPES", "F_NUMC", "CL PAYROLL_HEADER", "PERNR", true},
};

std::string ColumnText(sqlite3_stmt* statement, int i) {
  const unsigned char* text = sqlite3_column_text(statement, i);
  return text != nullptr ? reinterpret_cast<const char*>(text) : "";
}

std::string Key(const std::string& table, const std::string& field) { return table + "-" + field; }

std::vector<CatalogField> DictionaryFields(const std::string& table) {
  std::vector<CatalogField> fields;
  ForEachDemoSqlRow(
      "SELECT FIELDNAME, INTTYPE, DATATYPE, CAST(LENG AS INTEGER), CAST(DECIMALS AS INTEGER) FROM DD03L "
      "WHERE AS4LOCAL = 'A' AND TABNAME = '" + table + "' AND FIELDNAME NOT LIKE '.%' ORDER BY POSITION",
      [&fields](sqlite3_stmt* s) {
        CatalogField field;
        field.name = ColumnText(s, 0);
        field.inttype = ColumnText(s, 1).c_str()[0];
        field.datatype = ColumnText(s, 2);
        field.length = sqlite3_column_int(s, 3);
        field.decimals = sqlite3_column_int(s, 4);
        fields.push_back(field);
      });
  return fields;
}

// A field given by a type letter and a length, as ZCLUSTKEY and ZCLUSTDATA
// give the ones without a reference table.
CatalogField TypedField(const std::string& name, const std::string& inttype, int length) {
  CatalogField field;
  field.name = name;
  field.inttype = inttype.empty() ? 'C' : inttype[0];
  field.datatype = field.inttype == 'N' ? "NUMC" : "CHAR";
  field.length = length;
  return field;
}

// The field of a reference table, or the typed field when there is none.
CatalogField ReferenceOrTyped(const std::string& name, const std::string& refTable, const std::string& refField,
                              const std::string& inttype, int length) {
  if (!refTable.empty()) {
    for (CatalogField field : DictionaryFields(refTable)) {
      if (field.name == refField) {
        field.name = name;
        return field;
      }
    }
    ADD_FAILURE() << refTable << " has no field " << refField;
  }
  return TypedField(name, inttype, length);
}

const char* SqlType(char inttype) {
  switch (inttype) {
    case 'I': case 's': case 'b': return "INTEGER";
    case 'F': return "REAL";
    default: return "TEXT";
  }
}

void Bind(sqlite3_stmt* statement, int i, const abap::SqlValue& value) {
  switch (value.kind) {
    case abap::SqlValue::Kind::Integer: sqlite3_bind_int64(statement, i, value.integer); break;
    case abap::SqlValue::Kind::Real: sqlite3_bind_double(statement, i, value.real); break;
    default: sqlite3_bind_text(statement, i, value.text.c_str(), -1, SQLITE_TRANSIENT);
  }
}

}  // namespace

// The file with one table per data cluster, removed with the catalog.
class Catalog::ClusterRows {
 public:
  ClusterRows() {
    char pattern[] = "/tmp/r3differential_XXXXXX";
    const int fd = mkstemp(pattern);
    if (fd >= 0) close(fd);
    path_ = pattern;
    if (sqlite3_open(path_.c_str(), &db_) != SQLITE_OK) ADD_FAILURE() << "cannot make " << path_;
  }
  ~ClusterRows() {
    sqlite3_close(db_);
    unlink(path_.c_str());
  }
  ClusterRows(const ClusterRows&) = delete;
  ClusterRows& operator=(const ClusterRows&) = delete;

  const std::string& Path() const { return path_; }

  void Exec(const std::string& sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
      ADD_FAILURE() << (message != nullptr ? message : "?") << ": " << sql;
    }
    sqlite3_free(message);
  }

  // Adds one row to the table named table; values in column order.
  void Insert(const std::string& table, const std::vector<abap::SqlValue>& values) {
    std::string marks;
    for (std::size_t i = 0; i < values.size(); ++i) marks += i == 0 ? "?" : ", ?";
    sqlite3_stmt* statement = nullptr;
    const std::string sql = "INSERT INTO \"" + table + "\" VALUES (" + marks + ")";
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
      ADD_FAILURE() << sqlite3_errmsg(db_) << ": " << sql;
      return;
    }
    for (std::size_t i = 0; i < values.size(); ++i) Bind(statement, static_cast<int>(i + 1), values[i]);
    if (sqlite3_step(statement) != SQLITE_DONE) ADD_FAILURE() << sqlite3_errmsg(db_) << ": " << sql;
    sqlite3_finalize(statement);
  }

 private:
  std::string path_;
  sqlite3* db_ = nullptr;
};

void Catalog::AddDataClusters() {
  for (const char* display : kDataClusters) {
    std::string dbName, areaId, pieceName, pieceClass, refTable, refField, inttype;
    int length = 0;
    ForEachDemoSqlRow("SELECT DBNAME, RELID, PIECENAME, PIECECLASS, REFTAB, REFFIELD, INTTYPE, CAST(INTLEN AS INTEGER) "
                      "FROM ZCLUSTDATA WHERE DISPNAME = '" + std::string(display) + "'",
                      [&](sqlite3_stmt* s) {
                        dbName = ColumnText(s, 0);
                        areaId = ColumnText(s, 1);
                        pieceName = ColumnText(s, 2);
                        pieceClass = ColumnText(s, 3);
                        refTable = ColumnText(s, 4);
                        refField = ColumnText(s, 5);
                        inttype = ColumnText(s, 6);
                        length = sqlite3_column_int(s, 7);
                      });
    CatalogTable table;
    table.name = std::string("CL ") + display;
    table.tabclass = "DATA CLUSTER";
    ForEachDemoSqlRow("SELECT KEYNAME, REFTABNAME, FIELDNAME, INTTYPE, CAST(INTLEN AS INTEGER) FROM ZCLUSTKEY "
                      "WHERE DBNAME = '" + dbName + "' AND RELID = '" + areaId + "' ORDER BY KEYNUM",
                      [&](sqlite3_stmt* s) {
                        table.fields.push_back(ReferenceOrTyped(ColumnText(s, 0), ColumnText(s, 1), ColumnText(s, 2),
                                                                ColumnText(s, 3), sqlite3_column_int(s, 4)));
                      });
    const std::size_t keyCount = table.fields.size();
    table.keyCount = static_cast<int>(keyCount);
    if (pieceClass == "B") {
      table.fields.push_back(ReferenceOrTyped(refTable.empty() ? display : refField, refTable, refField, inttype, length));
    } else {
      // A piece field named like a key field (the header's own PERNR) is
      // left out: the reports name fields by name, and the key comes first.
      for (const CatalogField& field : DictionaryFields(refTable)) {
        bool isKeyName = false;
        for (std::size_t k = 0; k < keyCount; ++k) isKeyName = isKeyName || table.fields[k].name == field.name;
        if (!isKeyName) table.fields.push_back(field);
      }
    }
    std::string columns;
    for (const CatalogField& field : table.fields) {
      columns += (columns.empty() ? "\"" : ", \"") + field.name + "\" " + SqlType(field.inttype);
    }
    clusterRows_->Exec("CREATE TABLE \"" + table.name + "\" (" + columns + ")");

    // The clusters of the logon client, their lines joined in order.
    const bool client = !DictionaryFields(dbName).empty() && DictionaryFields(dbName).front().datatype == "CLNT";
    std::map<std::string, std::string> clusters;
    ForEachDemoSqlRow("SELECT SRTFD, CLUSTR, CLUSTD FROM \"" + dbName + "\" WHERE RELID = '" + areaId + "'" +
                          (client ? " AND MANDT = '100'" : "") + " ORDER BY SRTFD, SRTF2",
                      [&clusters](sqlite3_stmt* s) {
                        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(s, 2));
                        const int used = std::min(sqlite3_column_int(s, 1), sqlite3_column_bytes(s, 2));
                        if (bytes != nullptr && used > 0) clusters[ColumnText(s, 0)].append(bytes, static_cast<std::size_t>(used));
                      });
    for (const auto& [key, bytes] : clusters) {
      std::vector<abap::SqlValue> keys;
      std::size_t at = 0;
      for (std::size_t k = 0; k < keyCount; ++k) {
        const std::size_t n = static_cast<std::size_t>(table.fields[k].length);
        keys.push_back(abap::SqlValue::OfText(at < key.size() ? key.substr(at, n) : ""));
        at += n;
      }
      for (const r3sim::ClusterPieceData& piece : r3sim::DecodeCluster(bytes)) {
        if (piece.name != pieceName) continue;
        for (const std::vector<abap::SqlValue>& values : piece.piece.rows) {
          std::vector<abap::SqlValue> row = keys;
          for (std::size_t j = keyCount; j < table.fields.size(); ++j) {
            if (pieceClass == "B") {
              row.push_back(values.empty() ? abap::SqlValue{} : values.front());
              continue;
            }
            abap::SqlValue value;
            for (std::size_t i = 0; i < piece.piece.fields.size() && i < values.size(); ++i) {
              if (piece.piece.fields[i].name == table.fields[j].name) value = values[i];
            }
            row.push_back(value);
          }
          clusterRows_->Insert(table.name, row);
        }
      }
    }
    tables_.push_back(table);
  }
}

std::uint16_t CatalogField::ValueType() const {
  switch (inttype) {
    case 'D': return 9;
    case 'T': return 10;
    case 'P': return datatype == "CURR" ? 7 : 6;
    case 'F': return 6;
    case 'I': return 4;
    case 's': case 'b': return 2;
    default: return 11;
  }
}

const CatalogField& CatalogTable::Field(const std::string& field) const {
  return fields[static_cast<std::size_t>(FieldIndex(field))];
}

int CatalogTable::FieldIndex(const std::string& field) const {
  for (std::size_t j = 0; j < fields.size(); ++j) {
    if (fields[j].name == field) return static_cast<int>(j);
  }
  ADD_FAILURE() << name << " has no field " << field;
  return 0;
}

Catalog Catalog::Load() {
  Catalog catalog;
  catalog.clusterRows_ = std::make_shared<ClusterRows>();
  for (const char* name : kTables) {
    CatalogTable table;
    table.name = name;
    ForEachDemoSqlRow("SELECT TABCLASS FROM DD02L WHERE AS4LOCAL = 'A' AND TABNAME = '" + table.name + "'",
                      [&table](sqlite3_stmt* s) { table.tabclass = ColumnText(s, 0); });
    table.fields = DictionaryFields(table.name);
    table.client = !table.fields.empty() && table.fields.front().datatype == "CLNT";
    catalog.tables_.push_back(table);
  }
  catalog.AddDataClusters();
  for (const CatalogTable& table : catalog.tables_) {
    const std::string where = table.client ? " WHERE \"MANDT\" = '100'" : "";
    catalog.ForEachRow("SELECT COUNT(*) FROM \"" + table.name + "\"" + where,
                       [&](sqlite3_stmt* s) { catalog.rowCounts_[table.name] = static_cast<std::size_t>(sqlite3_column_int64(s, 0)); });
    for (const CatalogField& field : table.fields) {
      if (!field.Selectable()) continue;
      std::vector<std::string>& values = catalog.values_[Key(table.name, field.name)];
      catalog.ForEachRow("SELECT DISTINCT \"" + field.name + "\" FROM \"" + table.name + "\"" + where,
                        [&](sqlite3_stmt* s) {
                          if (field.inttype == 'F') {
                            const double v = sqlite3_column_double(s, 0);
                            if (!std::isfinite(v * 100)) return;
                            char text[64];
                            std::snprintf(text, sizeof text, "%.15g", v);
                            values.emplace_back(text);
                            return;
                          }
                          values.push_back(ColumnText(s, 0));
                        });
    }
  }
  for (const LinkCandidate& link : kLinks) catalog.links_.push_back(link);
  return catalog;
}

void Catalog::ForEachRow(const std::string& sql, const std::function<void(sqlite3_stmt*)>& row) const {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(DemoSystemPath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << "cannot open the system file";
    sqlite3_close(db);
    return;
  }
  char* message = nullptr;
  const std::string attach = "ATTACH DATABASE '" + clusterRows_->Path() + "' AS clusters";
  if (sqlite3_exec(db, attach.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
    ADD_FAILURE() << (message != nullptr ? message : "?") << ": " << attach;
  }
  sqlite3_free(message);
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << sqlite3_errmsg(db) << ": " << sql;
  } else {
    while (sqlite3_step(statement) == SQLITE_ROW) row(statement);
  }
  sqlite3_finalize(statement);
  sqlite3_close(db);
}

const CatalogTable& Catalog::Table(const std::string& name) const {
  for (const CatalogTable& table : tables_) {
    if (table.name == name) return table;
  }
  ADD_FAILURE() << "no table " << name;
  return tables_.front();
}

const std::vector<std::string>& Catalog::Values(const std::string& table, const std::string& field) const {
  static const std::vector<std::string> none;
  auto found = values_.find(Key(table, field));
  return found != values_.end() ? found->second : none;
}

std::size_t Catalog::RowCount(const std::string& table) const {
  auto found = rowCounts_.find(table);
  return found != rowCounts_.end() ? found->second : 0;
}

}  // namespace r3test::differential
