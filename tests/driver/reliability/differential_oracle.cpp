#include "differential_oracle.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdlib>
#include <cstring>


namespace r3test::differential {
namespace {

std::string Alias(int t) { return "A" + std::to_string(t); }

std::string Column(const std::string& alias, const CatalogField& field) {
  return alias + ".\"" + field.name + "\"";
}

// The column as SQL compares it: packed numbers by value.
std::string Term(const std::string& alias, const CatalogField& field) {
  if (field.inttype == 'P') return "CAST(" + Column(alias, field) + " AS REAL)";
  return Column(alias, field);
}

// A numeric text as the field holds it: right-aligned, leading zeros.
std::string NumericText(const CatalogField& field, const std::string& digits) {
  const std::size_t length = static_cast<std::size_t>(field.length);
  if (digits.size() >= length) return digits.substr(digits.size() - length);
  return std::string(length - digits.size(), '0') + digits;
}

std::string ValueSql(const CatalogField& field, const UserValue& value) {
  switch (field.inttype) {
    case 'N': return SqlQuoted(NumericText(field, value.text));
    case 'D': case 'T': return SqlQuoted(value.text);
    case 'P': return ExactNumber(std::strtod(value.text.c_str(), nullptr));
    case 'F': return ExactNumber(std::strtod(value.text.c_str(), nullptr));
    case 'I': case 's': case 'b': return std::to_string(std::atol(value.text.c_str()));
    default: return SqlQuoted(Utf8FromLatin1(value.text));
  }
}

void PutLiteral(std::string& glob, char c) {
  if (c == '*' || c == '?' || c == '[') {
    glob += '[';
    glob += c;
    glob += ']';
  } else {
    glob += c;
  }
}

// The user's pattern as a GLOB: after the LIKE keyword "*" is any run, "?"
// any one character and a backslash takes the next character as itself;
// after the STARTWITH keyword every character is itself and any run
// follows. Every other character, "%", "_" and "#" too, is itself.
std::string PatternGlob(const std::string& text) {
  std::string glob;
  std::size_t like = text.find(kLikeKeyword);
  if (like != std::string::npos) {
    for (std::size_t i = like + std::strlen(kLikeKeyword); i < text.size(); ++i) {
      const char c = text[i];
      if (c == '*' || c == '?') {
        glob += c;
      } else if (c == '\\') {
        if (++i < text.size()) PutLiteral(glob, text[i]);
      } else {
        PutLiteral(glob, c);
      }
    }
    return glob;
  }
  std::size_t start = text.find(kStartWithKeyword);
  for (std::size_t i = start + std::strlen(kStartWithKeyword); i < text.size(); ++i) PutLiteral(glob, text[i]);
  return glob + "*";
}

// A range whose bounds are the same value is an equality test, whatever
// its bounds' flags say; numbers are the same value when they are equal
// numbers (0 and -0, 12.5 and 12.50).
bool IsEquality(const Range& range) {
  if (!range.low || !range.high) return false;
  switch (range.low->type) {
    case 6: case 7: return std::strtod(range.low->text.c_str(), nullptr) == std::strtod(range.high->text.c_str(), nullptr);
    default: return range.low->text == range.high->text;
  }
}

std::string RangeSql(const Range& range, const std::string& alias, const CatalogField& field) {
  const std::string term = Term(alias, field);
  if (IsEquality(range)) {
    if (range.low->IsPattern()) {
      return Column(alias, field) + " GLOB " + SqlQuoted(Utf8FromLatin1(PatternGlob(range.low->text)));
    }
    return term + " = " + ValueSql(field, *range.low);
  }
  std::string sql;
  if (range.low) sql = term + (range.lowInclusive ? " >= " : " > ") + ValueSql(field, *range.low);
  if (range.high) {
    if (!sql.empty()) sql += " AND ";
    sql += term + (range.highInclusive ? " <= " : " < ") + ValueSql(field, *range.high);
  }
  return sql;
}

std::string ConditionSql(const Condition& condition, const std::string& alias, const CatalogField& field) {
  std::string sql;
  for (const Range& range : condition.ranges) {
    if (!range.low && !range.high) continue;
    if (!sql.empty()) sql += condition.include ? " OR " : " AND ";
    sql += condition.include ? "(" + RangeSql(range, alias, field) + ")"
                             : "NOT (" + RangeSql(range, alias, field) + ")";
  }
  return sql.empty() ? "1" : "(" + sql + ")";
}

// The record selection of data file t, on the rows named alias.
std::string SelectionSql(const Catalog& catalog, const Query& query, int t, const std::string& alias) {
  const CatalogTable& table = catalog.Table(query.tables[static_cast<std::size_t>(t)].name);
  std::string sql = table.client ? Column(alias, table.fields.front()) + " = '100'" : "1";
  for (const Condition& condition : query.conditions) {
    if (condition.table != t) continue;
    sql += " AND " + ConditionSql(condition, alias, table.Field(condition.field));
  }
  return sql;
}

// The meaning of a join type, written from the source's side.
const char* JoinOperator(std::uint16_t joinType) {
  switch (joinType) {
    case 7: return ">";
    case 8: return "<";
    case 9: return ">=";
    case 10: return "<=";
    case 11: return "<>";
    default: return "=";
  }
}

bool IsClientPair(const CatalogTable& target, const std::pair<std::string, std::string>& pair) {
  return target.client && pair.second == target.fields.front().name;
}

// The links into data file t, with t's rows named alias. Client pairs tie
// nothing: every data file is read in the logon client.
std::string LinksSql(const Catalog& catalog, const Query& query, int t, const std::string& alias) {
  const CatalogTable& target = catalog.Table(query.tables[static_cast<std::size_t>(t)].name);
  std::string sql = "1";
  for (const Link& link : query.links) {
    if (link.to != t) continue;
    const CatalogTable& source = catalog.Table(query.tables[static_cast<std::size_t>(link.from)].name);
    for (const auto& pair : link.pairs) {
      if (IsClientPair(target, pair)) continue;
      sql += " AND " + Term(Alias(link.from), source.Field(pair.first)) + " " + JoinOperator(link.joinType) + " " +
             Term(alias, target.Field(pair.second));
    }
  }
  return sql;
}

bool HasLeftOuterLinkInto(const Query& query, int t) {
  for (const Link& link : query.links) {
    if (link.to == t && link.joinType == 4) return true;
  }
  return false;
}

std::string InitialSql(const CatalogField& field) {
  switch (field.inttype) {
    case 'N': return SqlQuoted(std::string(static_cast<std::size_t>(field.length), '0'));
    case 'D': return "'00000000'";
    case 'T': return "'000000'";
    case 'P': return SqlQuoted(field.decimals > 0 ? "0." + std::string(static_cast<std::size_t>(field.decimals), '0') : "0");
    case 'F': return "0.0";
    case 'I': case 's': case 'b': return "0";
    default: return "''";
  }
}

// Data file t joined to the ones before it. A left outer link that finds
// nothing joins one row of initial values instead.
std::string JoinSql(const Catalog& catalog, const Query& query, int t) {
  const CatalogTable& table = catalog.Table(query.tables[static_cast<std::size_t>(t)].name);
  const std::string alias = Alias(t);
  const std::string quoted = "\"" + table.name + "\"";
  const std::string on = "(" + LinksSql(catalog, query, t, alias) + ") AND (" + SelectionSql(catalog, query, t, alias) + ")";
  if (!HasLeftOuterLinkInto(query, t)) return " JOIN " + quoted + " " + alias + " ON " + on;
  std::string rows = "SELECT 0 AS k__";
  std::string initial = "SELECT 1";
  for (const CatalogField& field : table.fields) {
    if (!field.Deliverable()) continue;
    rows += ", \"" + field.name + "\"";
    initial += ", " + InitialSql(field);
  }
  rows += " FROM " + quoted;
  const std::string other = "X" + std::to_string(t);
  return " JOIN (" + rows + " UNION ALL " + initial + ") " + alias + " ON (" + alias + ".k__ = 0 AND " + on + ") OR (" +
         alias + ".k__ = 1 AND NOT EXISTS (SELECT 1 FROM " + quoted + " " + other + " WHERE (" +
         LinksSql(catalog, query, t, other) + ") AND (" + SelectionSql(catalog, query, t, other) + ")))";
}

std::string Text(sqlite3_stmt* statement, int i) {
  const unsigned char* text = sqlite3_column_text(statement, i);
  return text != nullptr ? reinterpret_cast<const char*>(text) : "";
}

std::string Rendered(const CatalogField& field, int record, sqlite3_stmt* statement, int i) {
  switch (field.inttype) {
    case 'D': {
      const std::string text = Text(statement, i);
      if (record == 2) return text;
      return text == "00000000" ? "null" : std::to_string(DayNumberOfText(text));
    }
    case 'T': {
      const std::string text = Text(statement, i);
      if (record == 2) return text;
      const int seconds = std::atoi(text.substr(0, 2).c_str()) * 3600 + std::atoi(text.substr(2, 2).c_str()) * 60 +
                          std::atoi(text.substr(4, 2).c_str());
      return std::to_string(seconds % 86400);
    }
    case 'P': {
      const std::string text = Text(statement, i);
      return record == 2 ? text : ExactNumber(std::strtod(text.c_str(), nullptr) * 100.0);
    }
    case 'F': {
      const double value = sqlite3_column_double(statement, i);
      if (record == 2) return ExactNumber(value);
      return std::isfinite(value * 100.0) ? ExactNumber(value * 100.0) : "null";
    }
    case 'I': case 's': case 'b': return std::to_string(sqlite3_column_int64(statement, i));
    default: return Latin1FromUtf8(Text(statement, i));
  }
}

// A pattern whose "%" or "_" stands for itself.
bool MatchesPercentOrUnderscore(const std::string& text) {
  std::size_t like = text.find(kLikeKeyword);
  if (like != std::string::npos) {
    for (std::size_t i = like + std::strlen(kLikeKeyword); i < text.size(); ++i) {
      if (text[i] == '\\') ++i;
      if (i < text.size() && (text[i] == '%' || text[i] == '_')) return true;
    }
    return false;
  }
  std::size_t start = text.find(kStartWithKeyword);
  return text.find_first_of("%_", start + std::strlen(kStartWithKeyword)) != std::string::npos;
}

}  // namespace

std::vector<DeliveredColumn> DeliveredColumns(const Query& query, Mode mode) {
  std::vector<DeliveredColumn> columns;
  for (std::size_t t = 0; t < query.tables.size(); ++t) {
    const int table = static_cast<int>(t);
    for (const std::string& field : query.tables[t].record1) columns.push_back({table, field, 1});
    if (mode == Mode::ByLookups || t + 1 == query.tables.size()) {
      for (const std::string& field : query.tables[t].record2) columns.push_back({table, field, 2});
    }
  }
  return columns;
}

Expectation Expect(const Catalog& catalog, const Query& query, Mode mode) {
  const std::vector<DeliveredColumn> columns = DeliveredColumns(query, mode);
  std::vector<const CatalogField*> fields;
  std::string select;
  for (const DeliveredColumn& c : columns) {
    const CatalogField& field = catalog.Table(query.tables[static_cast<std::size_t>(c.table)].name).Field(c.field);
    fields.push_back(&field);
    select += (select.empty() ? "" : ", ") + Column(Alias(c.table), field);
  }
  Expectation expectation;
  std::string& sql = expectation.sql;
  sql = "SELECT " + (select.empty() ? std::string("1") : select) + " FROM \"" + query.tables.front().name + "\" " + Alias(0);
  for (std::size_t t = 1; t < query.tables.size(); ++t) sql += JoinSql(catalog, query, static_cast<int>(t));
  sql += " WHERE " + SelectionSql(catalog, query, 0, Alias(0));
  catalog.ForEachRow(sql, [&](sqlite3_stmt* statement) {
    Row row;
    for (std::size_t i = 0; i < columns.size(); ++i) {
      row.push_back(Rendered(*fields[i], columns[i].record, statement, static_cast<int>(i)));
    }
    expectation.rows.push_back(row);
  });
  return expectation;
}

long long PrimaryRowCount(const Catalog& catalog, const Query& query) {
  long long count = 0;
  catalog.ForEachRow("SELECT COUNT(*) FROM \"" + query.tables.front().name + "\" " + Alias(0) + " WHERE " +
                        SelectionSql(catalog, query, 0, Alias(0)),
                    [&count](sqlite3_stmt* statement) { count = sqlite3_column_int64(statement, 0); });
  return count;
}

Row InitialRow(const Catalog& catalog, const Query& query, int t) {
  const QueryTable& table = query.tables[static_cast<std::size_t>(t)];
  const CatalogTable& own = catalog.Table(table.name);
  std::vector<std::pair<const CatalogField*, int>> fields;
  for (const std::string& name : table.record1) fields.emplace_back(&own.Field(name), 1);
  for (const std::string& name : table.record2) fields.emplace_back(&own.Field(name), 2);
  if (fields.empty()) return {};
  std::string sql;
  for (const auto& f : fields) sql += (sql.empty() ? "SELECT " : ", ") + InitialSql(*f.first);
  Row row;
  catalog.ForEachRow(sql, [&](sqlite3_stmt* statement) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
      row.push_back(Rendered(*fields[i].first, fields[i].second, statement, static_cast<int>(i)));
    }
  });
  return row;
}

std::vector<std::string> ExpectedRefusals(const Catalog& catalog, const Query& query) {
  std::vector<std::string> refusals;
  for (const Link& link : query.links) {
    if (link.from >= link.to) refusals.emplace_back("goes against the order of the tables");
  }
  for (const Condition& condition : query.conditions) {
    const CatalogTable& table = catalog.Table(query.tables[static_cast<std::size_t>(condition.table)].name);
    const CatalogField& field = table.Field(condition.field);
    for (const Range& range : condition.ranges) {
      const bool pattern = IsEquality(range) && range.low->IsPattern();
      if (pattern && table.tabclass == "POOL" && MatchesPercentOrUnderscore(range.low->text)) {
        refusals.emplace_back("which the pool table");
      }
      // The database would compare a longer text cut to the field; a data
      // cluster's comparison in the program compares it whole.
      for (const std::optional<UserValue>& bound : {range.low, range.high}) {
        if (!pattern && bound && field.inttype == 'C' && !table.IsDataCluster() &&
            bound->text.find_last_not_of(' ') + 1 > static_cast<std::size_t>(field.length)) {
          refusals.emplace_back("is longer than the field");
        }
      }
    }
  }
  return refusals;
}

bool LookupsPossible(const Catalog& catalog, const Query& query) {
  if (query.tables.size() < 2) return false;
  std::vector<const Link*> into(query.tables.size(), nullptr);
  for (const Link& link : query.links) {
    if (link.to <= link.from || into[static_cast<std::size_t>(link.to)] != nullptr) return false;
    into[static_cast<std::size_t>(link.to)] = &link;
  }
  for (std::size_t t = 1; t < query.tables.size(); ++t) {
    const Link* link = into[t];
    if (link == nullptr || (link->joinType != 3 && link->joinType != 4 && link->joinType != 5 && link->joinType != 6)) {
      return false;
    }
    const CatalogTable& target = catalog.Table(query.tables[t].name);
    const CatalogTable& source = catalog.Table(query.tables[static_cast<std::size_t>(link->from)].name);
    int pairs = 0;
    for (const auto& pair : link->pairs) {
      if (IsClientPair(target, pair)) continue;
      ++pairs;
      // A date may be initial, which a lookup value cannot say.
      if (source.Field(pair.first).inttype == 'D') return false;
    }
    if (pairs != 1) return false;
    // A data file without a row for the record gives no value to look up.
    const Link* sourceLink = into[static_cast<std::size_t>(link->from)];
    if (sourceLink != nullptr && sourceLink->joinType == 4) return false;
  }
  return true;
}

}  // namespace r3test::differential
