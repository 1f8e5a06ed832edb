// The "R/3 error:" text of RFC failures.
#include <cstdio>

#include "connection/rfc_connection.h"

namespace r3 {

void FormatRfcError(char* errorText, const char* firstLine) noexcept {
  RFC_ERROR_INFO info{};
  RfcLastError(&info);
  if (errorText == nullptr) return;
  std::snprintf(errorText, 255, "R/3 error:\n%s\n%.*s", firstLine == nullptr ? "" : firstLine,
                static_cast<int>(sizeof info.message), info.message);
}

}  // namespace r3
