// The internal-table calls the reader makes, over the stand-in library's
// own tables, for a fuzz build that leaves out the library's links and
// system.
#include "internal_tables.h"
#include "rfc_api.h"

extern "C" {

ITAB_H ItCreate(const char* name, unsigned int leng, unsigned int, unsigned int) {
  return rfcsim::CreateTable(name, leng);
}

void* ItAppLine(ITAB_H table) {
  return rfcsim::WithTable<void*>(table, nullptr,
                                  [](rfcsim::InternalTable& t) { return t.AppendLine(); });
}

void* ItGetLine(ITAB_H table, unsigned int line) {
  return rfcsim::WithTable<void*>(table, nullptr,
                                  [&](rfcsim::InternalTable& t) { return t.Line(line); });
}

unsigned int ItLeng(ITAB_H table) {
  return rfcsim::WithTable<unsigned>(
      table, 0u, [](rfcsim::InternalTable& t) { return static_cast<unsigned>(t.LineLength()); });
}

int ItDelete(ITAB_H table) { return rfcsim::DeleteTable(table) ? 0 : 1; }

}  // extern "C"
