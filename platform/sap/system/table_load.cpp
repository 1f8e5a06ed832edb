// Loading rows from CSV into one table.
#include "table_load.h"

#include <fstream>
#include <set>
#include <sstream>
#include <vector>

#include "csv_file.h"
#include "dictionary.h"
#include "field_types.h"
#include "open_sql.h"
#include "system_schema.h"
#include "user_values.h"

namespace r3sim {

namespace {

using abap::DictField;
using abap::DictStructure;
using abap::SqlValue;

struct LoadError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

bool ClientExists(Database& db, const std::string& client) {
  Statement s = db.Prepare("SELECT 1 FROM SIM_CLIENTS WHERE MANDT = ?");
  s.BindText(1, client);
  return s.Step();
}

std::string FirstClient(Database& db) {
  Statement s = db.Prepare("SELECT MANDT FROM SIM_CLIENTS ORDER BY MANDT LIMIT 1");
  return s.Step() ? s.Text(0) : "";
}

// For each field of the table, the column of the file that holds it (-1: none).
std::vector<int> Columns(const DictStructure& table, const CsvRecord& header, const std::string& at) {
  std::vector<int> columns(table.fields.size(), -1);
  for (size_t c = 0; c < header.fields.size(); ++c) {
    std::string name = UpperCase(TrimRight(header.fields[c]));
    size_t i = 0;
    while (i < table.fields.size() && table.fields[i].name != name) ++i;
    if (i == table.fields.size()) {
      throw LoadError(at + ": unknown column " + name + ": " + table.name + " has no such field");
    }
    if (columns[i] >= 0) throw LoadError(at + ": column " + name + " is there twice");
    columns[i] = static_cast<int>(c);
  }
  return columns;
}

std::string Key(const DictStructure& table, const std::vector<SqlValue>& values) {
  std::string key;
  for (size_t i = 0; i < table.fields.size(); ++i) {
    if (!table.fields[i].keyflag) continue;
    const SqlValue& v = values[i];
    key += (key.empty() ? "" : ", ") + table.fields[i].name + "=" +
           (v.kind == SqlValue::Kind::Integer ? std::to_string(v.integer) : v.text);
  }
  return key;
}

int Load(Database& db, const std::string& tableName, const std::vector<CsvRecord>& records,
         const std::string& file, const LoadOptions& options) {
  std::optional<DictStructure> found = ReadStructure(db, UpperCase(TrimRight(tableName)));
  if (!found) throw LoadError("no active table " + UpperCase(tableName) + " in the system");
  const DictStructure& table = *found;
  if (table.tabclass != "TRANSP" && table.tabclass != "POOL" && table.tabclass != "CLUSTER") {
    throw LoadError(table.name + " is of class " + table.tabclass + " and holds no rows of its own");
  }
  if (records.empty()) throw LoadError(file + ": no header line with the field names");
  std::vector<int> columns = Columns(table, records.front(), file + ", line " + std::to_string(records.front().line));

  std::string client;
  bool clientColumn = table.clientDependent && columns[0] >= 0;
  if (!table.clientDependent && !options.client.empty()) {
    throw LoadError(table.name + " is client-independent: --client does not apply");
  }
  if (clientColumn && !options.client.empty()) {
    throw LoadError(file + ": the file has the client column " + table.fields[0].name +
                    "; --client is for files without one");
  }
  if (table.clientDependent && !clientColumn) {
    client = options.client.empty() ? FirstClient(db) : options.client;
    if (client.empty()) throw LoadError("the system has no client");
    if (!ClientExists(db, client)) throw LoadError("no client " + client + " in the system");
  }

  if (options.replace) db.Exec("DELETE FROM " + QuoteIdentifier(table.name));
  std::string names, marks;
  for (const DictField& f : table.fields) {
    names += (names.empty() ? "" : ", ") + QuoteIdentifier(f.name);
    marks += marks.empty() ? "?" : ", ?";
  }
  Statement insert =
      db.Prepare("INSERT INTO " + QuoteIdentifier(table.name) + " (" + names + ") VALUES (" + marks + ")");
  int stored = 0;
  for (size_t r = 1; r < records.size(); ++r) {
    const CsvRecord& record = records[r];
    const std::string at = file + ", line " + std::to_string(record.line);
    if (record.fields.size() != records.front().fields.size()) {
      throw LoadError(at + ": " + std::to_string(record.fields.size()) + " fields where the header has " +
                      std::to_string(records.front().fields.size()));
    }
    std::vector<SqlValue> values;
    for (size_t i = 0; i < table.fields.size(); ++i) {
      const DictField& f = table.fields[i];
      SqlValue value;
      std::string problem;
      if (columns[i] < 0) {
        value = i == 0 && table.clientDependent ? ConvertForField(f, SqlValue::OfText(client)) : InitialValue(f);
      } else if (!ParseUserValue(f, record.fields[static_cast<size_t>(columns[i])], value, problem)) {
        throw LoadError(at + ", field " + f.name + ": " + problem);
      } else if (i == 0 && clientColumn && !ClientExists(db, value.text)) {
        throw LoadError(at + ", field " + f.name + ": no client " + value.text + " in the system");
      }
      values.push_back(std::move(value));
    }
    insert.Reset();
    for (size_t i = 0; i < values.size(); ++i) BindValue(insert, static_cast<int>(i + 1), values[i]);
    try {
      insert.Step();
    } catch (const DbError&) {
      if ((sqlite3_errcode(db.Handle()) & 0xFF) != SQLITE_CONSTRAINT) throw;
      throw LoadError(at + ": duplicate key " + Key(table, values));
    }
    ++stored;
  }
  return stored;
}

}  // namespace

bool LoadTableRows(const std::string& systemPath, const std::string& table, const std::string& csvPath,
                   const LoadOptions& options, int& rows, std::string& error) {
  rows = 0;
  std::ifstream in(csvPath, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  if (!in) {
    error = "cannot read " + csvPath;
    return false;
  }
  std::vector<CsvRecord> records;
  std::string problem;
  if (!ParseCsv(text.str(), records, problem)) {
    error = csvPath + ", " + problem;
    return false;
  }
  return UseSystemFile(systemPath, Database::Mode::ReadWrite, error, [&](Database& db) {
    Transaction tx(db);
    int stored = Load(db, table, records, csvPath, options);
    tx.Commit();
    rows = stored;
    return true;
  });
}

}  // namespace r3sim
