#include "differential_catalog.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <cstdlib>

#include "demo_system.h"

namespace r3test::differential {
namespace {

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
};

std::string ColumnText(sqlite3_stmt* statement, int i) {
  const unsigned char* text = sqlite3_column_text(statement, i);
  return text != nullptr ? reinterpret_cast<const char*>(text) : "";
}

std::string Key(const std::string& table, const std::string& field) { return table + "-" + field; }

}  // namespace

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
  for (const char* name : kTables) {
    CatalogTable table;
    table.name = name;
    ForEachDemoSqlRow("SELECT TABCLASS FROM DD02L WHERE AS4LOCAL = 'A' AND TABNAME = '" + table.name + "'",
                      [&table](sqlite3_stmt* s) { table.tabclass = ColumnText(s, 0); });
    ForEachDemoSqlRow(
        "SELECT FIELDNAME, INTTYPE, DATATYPE, CAST(LENG AS INTEGER), CAST(DECIMALS AS INTEGER) FROM DD03L "
        "WHERE AS4LOCAL = 'A' AND TABNAME = '" + table.name + "' AND FIELDNAME NOT LIKE '.%' ORDER BY POSITION",
        [&table](sqlite3_stmt* s) {
          CatalogField field;
          field.name = ColumnText(s, 0);
          field.inttype = ColumnText(s, 1).c_str()[0];
          field.datatype = ColumnText(s, 2);
          field.length = sqlite3_column_int(s, 3);
          field.decimals = sqlite3_column_int(s, 4);
          table.fields.push_back(field);
        });
    table.client = !table.fields.empty() && table.fields.front().datatype == "CLNT";
    const std::string where = table.client ? " WHERE \"MANDT\" = '100'" : "";
    ForEachDemoSqlRow("SELECT COUNT(*) FROM \"" + table.name + "\"" + where,
                      [&](sqlite3_stmt* s) { catalog.rowCounts_[table.name] = static_cast<std::size_t>(sqlite3_column_int64(s, 0)); });
    for (const CatalogField& field : table.fields) {
      if (!field.Selectable()) continue;
      std::vector<std::string>& values = catalog.values_[Key(table.name, field.name)];
      ForEachDemoSqlRow("SELECT DISTINCT \"" + field.name + "\" FROM \"" + table.name + "\"" + where,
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
    catalog.tables_.push_back(table);
  }
  for (const LinkCandidate& link : kLinks) catalog.links_.push_back(link);
  return catalog;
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
