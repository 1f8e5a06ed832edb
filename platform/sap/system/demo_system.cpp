// Creation of the demo system file.
#include "demo_parts.h"
#include "system_admin.h"
#include "system_schema.h"

namespace r3sim {

bool CreateDemoSystem(const std::string& path, int scale, std::string& error) {
  if (scale < 1) {
    error = "the scale is a whole number from 1";
    return false;
  }
  return CreateSystemFile(path, [scale](Database& db) {
    demo::DefineObjects(db);
    demo::FillData(db, scale);
  }, error);
}

}  // namespace r3sim
