// Replacing a table's definition while keeping its rows.
#include "table_conversion.h"

#include <optional>
#include <vector>

#include "field_types.h"
#include "object_activation.h"
#include "open_sql.h"

namespace r3sim {

namespace {

using abap::DictField;
using abap::DictStructure;
using abap::SqlValue;

bool HasRows(const DictStructure& s) {
  return s.tabclass == "TRANSP" || s.tabclass == "POOL" || s.tabclass == "CLUSTER";
}

bool SameValue(const SqlValue& a, const SqlValue& b) {
  return a.kind == b.kind && a.text == b.text && a.integer == b.integer && a.real == b.real;
}

std::string Shown(const SqlValue& v) {
  switch (v.kind) {
    case SqlValue::Kind::Integer: return std::to_string(v.integer);
    case SqlValue::Kind::Real: return std::to_string(v.real);
    default: return v.text;
  }
}

// The key of a row as a message shows it: FIELD=value, ...
std::string RowKey(const DictStructure& s, const std::vector<SqlValue>& row) {
  std::string key;
  for (size_t i = 0; i < s.fields.size(); ++i) {
    if (!s.fields[i].keyflag) continue;
    key += (key.empty() ? "" : ", ") + s.fields[i].name + "=" + Shown(row[i]);
  }
  return key;
}

std::vector<std::vector<SqlValue>> ReadRows(Database& db, const DictStructure& s) {
  std::string columns;
  for (const DictField& f : s.fields) columns += (columns.empty() ? "" : ", ") + QuoteIdentifier(f.name);
  Statement select = db.Prepare("SELECT " + columns + " FROM " + QuoteIdentifier(s.name));
  std::vector<std::vector<SqlValue>> rows;
  while (select.Step()) {
    std::vector<SqlValue> row;
    for (size_t i = 0; i < s.fields.size(); ++i) row.push_back(ReadValue(select, static_cast<int>(i), s.fields[i]));
    rows.push_back(std::move(row));
  }
  return rows;
}

// The value in the field's new type, when converting it back gives the old
// value again; nullopt when the new type would change it.
std::optional<SqlValue> Converted(const DictField& from, const DictField& to, const SqlValue& value) {
  try {
    SqlValue converted = ConvertForField(to, value);
    if (!SameValue(ConvertForField(from, converted), ConvertForField(from, value))) return std::nullopt;
    return converted;
  } catch (const abap::SystemFailure&) {
    return std::nullopt;
  }
}

void RemoveDefinition(Database& db, const std::string& name, const std::optional<DictStructure>& old) {
  for (const char* table : {"DD02L", "DD02T", "DD03L", "TDDAT"}) {
    Statement s = db.Prepare(std::string("DELETE FROM ") + table + " WHERE TABNAME = ?");
    s.BindText(1, name);
    s.Step();
  }
  if (!old) return;
  if (old->tabclass == "VIEW") db.Exec("DROP VIEW IF EXISTS " + QuoteIdentifier(name));
  if (HasRows(*old)) db.Exec("DROP TABLE IF EXISTS " + QuoteIdentifier(name));
}

}  // namespace

void ReplaceTable(Database& db, const TableDefinition& table, const std::string& where) {
  std::optional<DictStructure> old = ReadStructure(db, table.name);
  std::vector<std::vector<SqlValue>> rows;
  if (old && HasRows(*old)) rows = ReadRows(db, *old);
  if (!rows.empty() && table.tabclass == "INTTAB") {
    throw ImportError(where + ": the table holds " + std::to_string(rows.size()) +
                      " rows, which a structure cannot keep");
  }
  RemoveDefinition(db, table.name, old);
  DefineTable(db, table);
  if (rows.empty()) return;

  DictStructure now = *ReadStructure(db, table.name);
  std::vector<int> source;  // for each new field, the old field it comes from; -1: none
  std::string columns, marks;
  for (const DictField& f : now.fields) {
    int from = -1;
    for (size_t i = 0; i < old->fields.size(); ++i) {
      if (old->fields[i].name == f.name) from = static_cast<int>(i);
    }
    source.push_back(from);
    columns += (columns.empty() ? "" : ", ") + QuoteIdentifier(f.name);
    marks += marks.empty() ? "?" : ", ?";
  }
  Statement insert =
      db.Prepare("INSERT INTO " + QuoteIdentifier(table.name) + " (" + columns + ") VALUES (" + marks + ")");
  for (const std::vector<SqlValue>& row : rows) {
    std::vector<SqlValue> values;
    for (size_t i = 0; i < now.fields.size(); ++i) {
      const DictField& f = now.fields[i];
      if (source[i] < 0) {
        values.push_back(InitialValue(f));
        continue;
      }
      const DictField& was = old->fields[static_cast<size_t>(source[i])];
      std::optional<SqlValue> value = Converted(was, f, row[static_cast<size_t>(source[i])]);
      if (!value) {
        throw ImportError(where + ", field " + f.name + ": the new type " + f.datatype + " " +
                          std::to_string(f.leng) + (f.decimals ? "," + std::to_string(f.decimals) : "") +
                          " would change the value '" + Shown(row[static_cast<size_t>(source[i])]) +
                          "' of the row " + RowKey(*old, row));
      }
      values.push_back(*value);
    }
    insert.Reset();
    for (size_t i = 0; i < values.size(); ++i) BindValue(insert, static_cast<int>(i + 1), values[i]);
    try {
      insert.Step();
    } catch (const DbError&) {
      if ((sqlite3_errcode(db.Handle()) & 0xFF) != SQLITE_CONSTRAINT) throw;
      throw ImportError(where + ": with the new key, the rows " + RowKey(*old, row) +
                        " and another one would have the same key " + RowKey(now, values));
    }
  }
}

}  // namespace r3sim
