// Translation of Open SQL SELECTs into SQLite statements and typed reading
// of their rows.
#include "open_sql.h"

#include <cctype>
#include <cstdio>

#include "field_types.h"
#include "row_order.h"

namespace r3sim {

namespace {

using abap::DictField;
using abap::DictStructure;
using abap::SelectQuery;
using abap::SqlCondition;
using abap::SqlValue;
using abap::SystemFailure;

const DictField& FindColumn(const DictStructure& table, const std::string& rawName) {
  std::string name;
  for (char c : rawName) name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const DictField& f : table.fields) {
    if (f.name == name) return f;
  }
  throw SystemFailure{"Open SQL: table " + table.name + " has no field " + name};
}

// The column as SQL names it, with the numeric collation for P fields so
// that comparisons and sorting follow the value, not the text.
std::string ColumnTerm(const DictField& field) {
  std::string term = QuoteIdentifier(field.name);
  if (field.inttype == 'P') term += " COLLATE SAPDEC";
  return term;
}

class ConditionWriter {
 public:
  ConditionWriter(const DictStructure& table, std::vector<SqlValue>& parameters)
      : table_(table), parameters_(parameters) {}

  std::string Write(const SqlCondition& c) {
    switch (c.kind) {
      case SqlCondition::Kind::Compare: return Compare(c);
      case SqlCondition::Kind::Like:
      case SqlCondition::Kind::NotLike: return Like(c);
      case SqlCondition::Kind::Not:
        if (c.children.size() != 1) throw SystemFailure{"Open SQL: NOT needs one operand"};
        return "NOT (" + Write(c.children[0]) + ")";
      case SqlCondition::Kind::And:
      case SqlCondition::Kind::Or: {
        if (c.children.empty()) throw SystemFailure{"Open SQL: AND/OR without operands"};
        std::string out;
        for (const SqlCondition& child : c.children) {
          if (!out.empty()) out += c.kind == SqlCondition::Kind::And ? " AND " : " OR ";
          out += "(" + Write(child) + ")";
        }
        return out;
      }
    }
    throw SystemFailure{"Open SQL: unknown condition"};
  }

 private:
  std::string Compare(const SqlCondition& c) {
    static const char* const operators[] = {"=", "<>", "<", ">", "<=", ">="};
    const char* op = nullptr;
    for (const char* candidate : operators) {
      if (c.op == candidate) op = candidate;
    }
    if (!op) throw SystemFailure{"Open SQL: unknown comparison operator " + c.op};
    const DictField& field = FindColumn(table_, c.column);
    parameters_.push_back(ConvertForField(field, c.value));
    return ColumnTerm(field) + " " + op + " ?";
  }

  std::string Like(const SqlCondition& c) {
    const DictField& field = FindColumn(table_, c.column);
    if (!c.escape.empty() && table_.tabclass == "POOL") {
      throw SystemFailure{"Open SQL: ESCAPE cannot be used on the pool table " + table_.name};
    }
    std::string pattern = c.value.kind == SqlValue::Kind::Integer ? std::to_string(c.value.integer) : c.value.text;
    parameters_.push_back(SqlValue::OfText(SapPatternToGlob(pattern, c.escape)));
    std::string term = QuoteIdentifier(field.name) + " GLOB ?";
    return c.kind == SqlCondition::Kind::NotLike ? "NOT (" + term + ")" : term;
  }

  const DictStructure& table_;
  std::vector<SqlValue>& parameters_;
};

class SqliteCursor : public abap::SqlCursor {
 public:
  SqliteCursor(Database& db, CompiledSelect compiled)
      : compiled_(std::move(compiled)), statement_(db.Lease(compiled_.sql)) {
    for (size_t i = 0; i < compiled_.parameters.size(); ++i) {
      BindValue(*statement_, static_cast<int>(i + 1), compiled_.parameters[i]);
    }
  }

  const std::vector<DictField>& Columns() const override { return compiled_.columns; }

  bool Next(std::vector<SqlValue>& row) override {
    if (done_) return false;
    try {
      if (!statement_->Step()) {
        done_ = true;
        return false;
      }
    } catch (const DbError& e) {
      done_ = true;
      throw SystemFailure{std::string("DBIF_RSQL_SQL_ERROR: ") + e.what()};
    }
    // The row's values are refilled in place: their texts keep their room.
    row.resize(compiled_.columns.size());
    for (size_t i = 0; i < compiled_.columns.size(); ++i) {
      ReadValueInto(*statement_, static_cast<int>(i), compiled_.columns[i], row[i]);
    }
    return true;
  }

 private:
  CompiledSelect compiled_;
  StatementLease statement_;
  bool done_ = false;
};

int CollateDecimal(void*, int lengthA, const void* a, int lengthB, const void* b) {
  return CompareDecimalText(std::string_view(static_cast<const char*>(a), static_cast<size_t>(lengthA)),
                            std::string_view(static_cast<const char*>(b), static_cast<size_t>(lengthB)));
}

// The columns that tell the rows of a table apart: its key, or every field
// of a table without one.
std::vector<const DictField*> RowIdentity(const DictStructure& table) {
  std::vector<const DictField*> out;
  for (const DictField& f : table.fields) {
    if (f.keyflag) out.push_back(&f);
  }
  if (out.empty()) {
    for (const DictField& f : table.fields) out.push_back(&f);
  }
  return out;
}

}  // namespace

CompiledSelect CompileSelect(const DictStructure& table, const abap::Session& session, const SelectQuery& query,
                             std::optional<std::uint64_t> shuffleSeed) {
  if (table.tabclass == "INTTAB" || table.tabclass == "APPEND") {
    throw SystemFailure{"Open SQL: " + table.name + " is a structure, not a database table"};
  }
  CompiledSelect out;
  std::string select = "SELECT ";
  if (query.distinct && !query.countStar) select += "DISTINCT ";
  if (query.countStar) {
    select += "COUNT(*)";
    DictField count;
    count.name = "COUNT(*)";
    count.inttype = 'I';
    count.intlen = 4;
    count.leng = 10;
    count.datatype = "INT4";
    out.columns.push_back(count);
  } else if (query.columns.empty()) {
    for (const DictField& f : table.fields) {
      if (out.columns.size()) select += ", ";
      select += QuoteIdentifier(f.name);
      out.columns.push_back(f);
    }
  } else {
    for (const std::string& name : query.columns) {
      const DictField& f = FindColumn(table, name);
      if (out.columns.size()) select += ", ";
      select += QuoteIdentifier(f.name);
      out.columns.push_back(f);
    }
  }
  if (out.columns.empty()) throw SystemFailure{"Open SQL: " + table.name + " has no fields"};
  select += " FROM " + QuoteIdentifier(table.name);

  std::vector<std::string> conditions;
  if (table.clientDependent) {
    // Without CLIENT SPECIFIED a program sees its logon client only.
    const DictField& client = table.fields.front();
    out.parameters.push_back(ConvertForField(client, SqlValue::OfText(session.client)));
    conditions.push_back(QuoteIdentifier(client.name) + " = ?");
  }
  if (query.where) {
    ConditionWriter writer(table, out.parameters);
    conditions.push_back("(" + writer.Write(*query.where) + ")");
  }
  for (size_t i = 0; i < conditions.size(); ++i) select += (i == 0 ? " WHERE " : " AND ") + conditions[i];

  std::vector<const DictField*> order;
  if (query.orderByPrimaryKey) {
    for (const DictField& f : table.fields) {
      if (f.keyflag) order.push_back(&f);
    }
  }
  for (const std::string& name : query.orderBy) order.push_back(&FindColumn(table, name));
  if (!query.countStar && !order.empty()) {
    select += " ORDER BY ";
    for (size_t i = 0; i < order.size(); ++i) select += (i ? ", " : "") + ColumnTerm(*order[i]);
  } else if (!query.countStar && shuffleSeed) {
    // No order promised: SELECT SINGLE and UP TO n ROWS take whichever rows
    // come first in it.
    select += " ORDER BY " + ShuffleOrderTerm(*shuffleSeed, RowIdentity(table));
  }
  long long limit = query.single ? 1 : query.upTo;
  if (limit > 0 && !query.countStar) select += " LIMIT " + std::to_string(limit);
  out.sql = std::move(select);
  return out;
}

std::unique_ptr<abap::SqlCursor> RunSelect(Database& db, CompiledSelect compiled) {
  try {
    return std::make_unique<SqliteCursor>(db, std::move(compiled));
  } catch (const DbError& e) {
    throw SystemFailure{std::string("DBIF_RSQL_SQL_ERROR: ") + e.what()};
  }
}

void BindValue(Statement& statement, int index, const SqlValue& value) {
  switch (value.kind) {
    case SqlValue::Kind::Null: statement.BindNull(index); break;
    case SqlValue::Kind::Text:
    case SqlValue::Kind::Decimal: statement.BindText(index, value.text); break;
    case SqlValue::Kind::Integer: statement.BindInt(index, value.integer); break;
    case SqlValue::Kind::Real: statement.BindReal(index, value.real); break;
    case SqlValue::Kind::Raw: statement.BindBlob(index, HexToBytes(value.text)); break;
  }
}

void ReadValueInto(const Statement& statement, int column, const DictField& field, SqlValue& out) {
  if (field.inttype == 'C' && !statement.IsNull(column)) {
    std::string_view text = statement.TextView(column);
    size_t n = text.size();
    while (n > 0 && text[n - 1] == ' ') --n;
    out.kind = SqlValue::Kind::Text;
    out.text.assign(text.data(), n);
    out.integer = 0;
    out.real = 0.0;
    return;
  }
  out = ReadValue(statement, column, field);
}

SqlValue ReadValue(const Statement& statement, int column, const DictField& field) {
  if (statement.IsNull(column)) return InitialValue(field);
  switch (field.inttype) {
    case 'I': case 'b': case 's': return SqlValue::OfInteger(statement.Int(column));
    case 'F': return SqlValue::OfReal(statement.Real(column));
    case 'P': {
      if (statement.ColumnType(column) == SQLITE_FLOAT) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.*f", field.decimals, statement.Real(column));
        return SqlValue::OfDecimal(CanonicalDecimal(buffer, field.decimals));
      }
      try {
        return SqlValue::OfDecimal(CanonicalDecimal(statement.Text(column), field.decimals));
      } catch (const SystemFailure&) {
        return InitialValue(field);
      }
    }
    case 'X': {
      if (statement.ColumnType(column) == SQLITE_TEXT) {
        // Entered by hand as hexadecimal text.
        return SqlValue::OfRaw(BytesToHex(HexToBytes(statement.Text(column))));
      }
      return SqlValue::OfRaw(BytesToHex(statement.Blob(column)));
    }
    case 'N': return ConvertForField(field, SqlValue::OfText(statement.Text(column)));
    case 'C': return SqlValue::OfText(TrimRight(statement.Text(column)));
    default: return SqlValue::OfText(statement.Text(column));
  }
}

std::string SapPatternToGlob(const std::string& pattern, const std::string& escape) {
  std::string out;
  const std::string text = TrimRight(pattern);
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    bool itself = false;
    if (!escape.empty() && c == escape[0]) {
      // The escape character makes a wildcard or itself an ordinary
      // character; before anything else the database refuses the pattern.
      char next = i + 1 < text.size() ? text[i + 1] : '\0';
      if (i + 1 == text.size() || (next != '%' && next != '_' && next != escape[0])) {
        throw SystemFailure{std::string("DBIF_RSQL_SQL_ERROR: the escape character ") + escape[0] +
                            " of the LIKE pattern '" + pattern + "' is not followed by %, _ or itself"};
      }
      c = text[++i];
      itself = true;
    }
    if (!itself && c == '%') {
      out += '*';
    } else if (!itself && c == '_') {
      out += '?';
    } else if (c == '*' || c == '?' || c == '[') {
      out += std::string("[") + c + "]";
    } else {
      out += c;
    }
  }
  return out;
}

void RegisterSapCollations(sqlite3* db) {
  sqlite3_create_collation_v2(db, "SAPDEC", SQLITE_UTF8, nullptr, CollateDecimal, nullptr);
}

}  // namespace r3sim

