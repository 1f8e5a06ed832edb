// The "R/3 error:" text of RFC failures.
#include <cstdio>
#include <cstring>

#include "connection/rfc_connection.h"
#include "frame/copy_cut.h"
#include "interface/result_codes.h"

namespace r3 {

void FormatRfcError(char* errorText, const char* firstLine) noexcept {
  RFC_ERROR_INFO info{};
  RfcLastError(&info);
  if (errorText == nullptr) return;
  // Formatted in full first, then cut to what the caller's buffer takes.
  char text[sizeof info.message + 300];
  std::snprintf(text, sizeof text, "R/3 error:\n%.256s\n%.*s", firstLine == nullptr ? "" : firstLine,
                static_cast<int>(sizeof info.message), info.message);
  CopyCut(errorText, kErrorTextSize, text);
}

}  // namespace r3
