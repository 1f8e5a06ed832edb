// Checking names before they become program text.
#include "dictionary/dictionary_name.h"

namespace r3 {

bool IsDictionaryName(const char* name) noexcept {
  if (name == nullptr || *name == '\0') return false;
  int length = 0;
  for (const char* p = name; *p != '\0'; ++p) {
    // Compared as unsigned bytes: a letter of the code page above 127 is
    // not a dictionary character.
    const unsigned char c = static_cast<unsigned char>(*p);
    const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                         (c >= '0' && c <= '9') || c == '_' || c == '/';
    if (!allowed || ++length > kDictionaryNameMax) return false;
  }
  return true;
}

}  // namespace r3
