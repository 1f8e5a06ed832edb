// Builds output tables of 1024-character lines for the reader's tests.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "rfc_api.h"

namespace r3test {

// A KVR_DATA table holding lines (each blank-filled to 1024 characters,
// longer ones cut); the caller deletes it.
inline ITAB_H MakeOutputTable(const std::vector<std::string>& lines) {
  ITAB_H table = ItCreate("KVR_DATA", 1024, 0, 0);
  for (const std::string& text : lines) {
    char* line = static_cast<char*>(ItAppLine(table));
    std::memcpy(line, text.data(), text.size() < 1024 ? text.size() : 1024);
  }
  return table;
}

}  // namespace r3test
