#include "remote/query_refusal.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

namespace r3 {

QueryRefused::QueryRefused(const char* format, ...) noexcept {
  va_list args;
  va_start(args, format);
  std::vsnprintf(message_, sizeof message_, format, args);
  va_end(args);
}

void CopyRefusal(const QueryRefused& refusal, char* errorText) noexcept {
  if (errorText == nullptr) return;
  std::snprintf(errorText, kErrorTextSize, "%s", refusal.what());
}

Result GeneratorFailureCode(char* errorText) {
  try {
    throw;
  } catch (const QueryRefused& refusal) {
    CopyRefusal(refusal, errorText);
    return kFailed;
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }
}

}  // namespace r3
