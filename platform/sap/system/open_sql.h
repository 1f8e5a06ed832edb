// Open SQL on SQLite: a SELECT as the ABAP runtime describes it becomes one
// SQL statement whose identifiers are checked against the dictionary and
// whose values are all bound parameters.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "abap/system_services.h"
#include "sqlite_db.h"

namespace r3sim {

// The SQL text of a query and the values to bind, in order.
struct CompiledSelect {
  std::string sql;
  std::vector<abap::SqlValue> parameters;
  std::vector<abap::DictField> columns;  // what each result column is
};

// Builds the statement for a query on an active table or view. Throws
// abap::SystemFailure for a structure that is not a database object, an
// unknown column, or a value that does not convert to its column's type.
// Without ORDER BY the rows come in primary-key order, or, with a shuffle
// seed, in the seed's order (row_order.h; needs RegisterRowShuffle).
CompiledSelect CompileSelect(const abap::DictStructure& table, const abap::Session& session,
                             const abap::SelectQuery& query,
                             std::optional<std::uint64_t> shuffleSeed = std::nullopt);

// Runs a compiled statement on db; the cursor keeps db in use until it is
// destroyed.
std::unique_ptr<abap::SqlCursor> RunSelect(Database& db, CompiledSelect compiled);

// Binds one value in the storage form of field types (see field_types.h).
void BindValue(Statement& statement, int index, const abap::SqlValue& value);

// Reads a result column as a value of the field's ABAP type.
abap::SqlValue ReadValue(const Statement& statement, int column, const abap::DictField& field);
// The same, into a value whose room for text is used again.
void ReadValueInto(const Statement& statement, int column, const abap::DictField& field, abap::SqlValue& out);

// SAP's LIKE pattern (% any run, _ one character, case-sensitive, trailing
// blanks ignored) as a GLOB pattern with GLOB's own special characters taken
// literally. escape is the one character of an ESCAPE addition, or empty:
// before %, _ or itself it makes that character an ordinary one; anywhere
// else it throws abap::SystemFailure, as the database refuses such a pattern.
std::string SapPatternToGlob(const std::string& pattern, const std::string& escape = "");

// Registers the SAPDEC collation (numeric order of decimal texts) on a
// connection; every connection that compares P fields needs it.
void RegisterSapCollations(sqlite3* db);

}  // namespace r3sim
