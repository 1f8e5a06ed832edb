// Lookup of the driver's generated resource tables, and LoadStringA.
#include <strings.h>

#include <cstring>

#include "win32_resources.h"
#include "window.h"

namespace win32_resources {
namespace {

// Whether a resource of the given id or name is the one Win32 asks for.
bool Matches(unsigned id, const char* name, const char* wanted) {
  if (IS_INTRESOURCE(wanted)) return name == nullptr && id == LOWORD(wanted);
  if (wanted[0] == '#') return name == nullptr && std::strtoul(wanted + 1, nullptr, 10) == id;
  return name != nullptr && strcasecmp(name, wanted) == 0;
}

}  // namespace

const DialogTemplate* FindDialog(const char* resourceName) {
  const ResourceTables& t = Tables();
  for (std::size_t i = 0; i < t.dialogCount; ++i) {
    if (Matches(t.dialogs[i].id, t.dialogs[i].name, resourceName)) return &t.dialogs[i];
  }
  return nullptr;
}

const BitmapResource* FindBitmap(const char* resourceName) {
  const ResourceTables& t = Tables();
  for (std::size_t i = 0; i < t.bitmapCount; ++i) {
    if (Matches(t.bitmaps[i].id, t.bitmaps[i].name, resourceName)) return &t.bitmaps[i];
  }
  return nullptr;
}

const char* FindString(unsigned id) {
  const ResourceTables& t = Tables();
  for (std::size_t i = 0; i < t.stringCount; ++i) {
    if (t.strings[i].id == id) return t.strings[i].text;
  }
  return nullptr;
}

}  // namespace win32_resources

// Copies string `id`, cut to bufferMax - 1 characters, with a NUL; answers
// the characters copied, 0 when there is no such string.
int WINAPI LoadStringA(HINSTANCE, UINT id, LPSTR buffer, int bufferMax) {
  const char* text = win32_resources::FindString(id & 0xFFFF);
  if (text == nullptr) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    if (buffer != nullptr && bufferMax > 0) buffer[0] = '\0';
    return 0;
  }
  if (buffer == nullptr) return 0;
  return r3win32::CopyText(text, buffer, bufferMax);
}
