// A dictionary change of one table or structure: the old definition and its
// SQL object go, the new ones come, and the rows stay, each value converted
// to its field's new type. A row whose value the new type would change, or
// that the new key makes a duplicate, refuses the change instead.
#pragma once

#include <string>

#include "dictionary.h"
#include "sqlite_db.h"

namespace r3sim {

// Puts table in place of the object of the same name, active or not (or
// defines it anew). where names the definition in messages. Throws
// ImportError (object_activation.h) for a row that would not survive;
// runs inside the caller's transaction.
void ReplaceTable(Database& db, const TableDefinition& table, const std::string& where);

}  // namespace r3sim
