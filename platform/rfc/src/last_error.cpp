// The calling thread's last error record.
#include "last_error.h"

#include <cstring>

namespace rfcsim {
namespace {

struct LastError {
  bool set = false;
  std::string key;
  std::string status;
  std::string message;
};

thread_local LastError lastError;

template <std::size_t N>
void CopyText(char (&field)[N], const std::string& text) {
  std::size_t length = text.size() < N - 1 ? text.size() : N - 1;
  std::memcpy(field, text.data(), length);
  field[length] = '\0';
}

}  // namespace

void SetLastError(const std::string& key, const std::string& message, const std::string& status) {
  lastError.set = true;
  lastError.key = key;
  lastError.status = status;
  lastError.message = message;
}

bool CopyLastError(RFC_ERROR_INFO& info) {
  std::memset(&info, 0, sizeof info);
  if (!lastError.set) return false;
  CopyText(info.key, lastError.key);
  CopyText(info.status, lastError.status);
  CopyText(info.message, lastError.message);
  return true;
}

}  // namespace rfcsim
