// Creation of the demo system file.
#include <filesystem>

#include "demo_parts.h"
#include "system_admin.h"
#include "system_schema.h"

namespace r3sim {

bool CreateDemoSystem(const std::string& path, int scale, std::string& error) {
  if (scale < 1) {
    error = "the scale is a whole number from 1";
    return false;
  }
  try {
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) {
      error = path + " exists already";
      return false;
    }
    Database db(path, Database::Mode::Create);
    db.Exec("PRAGMA journal_mode = DELETE");
    Transaction tx(db);
    CreateSystemSchema(db);
    demo::DefineObjects(db);
    demo::FillData(db, scale);
    tx.Commit();
    return true;
  } catch (const std::exception& e) {
    std::error_code ec;
    std::filesystem::remove(path, ec);
    error = e.what();
    return false;
  }
}

}  // namespace r3sim
