#include "query/query_refusal.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace r3 {

QueryRefused::QueryRefused(const char* format, ...) noexcept {
  va_list args;
  va_start(args, format);
  std::vsnprintf(message_, sizeof message_, format, args);
  va_end(args);
}

void CopyRefusal(const QueryRefused& refusal, char* errorText) noexcept {
  if (errorText == nullptr) return;
  std::snprintf(errorText, 255, "%s", refusal.what());
}

}  // namespace r3
