// The pieces the demo system is built from: its dictionary objects and its
// data. Internal to the demo builder.
#pragma once

#include "sqlite_db.h"

namespace r3sim::demo {

// Application tables, views, structures, the cluster database table, data
// element texts and TFDIR entries.
void DefineObjects(Database& db);

// Clients, users, authorizations and the rows of every table, clusters
// included. The big tables get scale times their default rows.
void FillData(Database& db, int scale);

}  // namespace r3sim::demo
