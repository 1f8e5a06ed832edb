// The driver's resources as the native Win32 stand-in serves them.
//
// The tables are generated at build time from the driver's resource script
// (tools/rc2data), so native builds show the same dialogs, strings and
// bitmaps as the Windows build compiles into the DLL.
#pragma once

#include <cstddef>
#include <cstdint>

namespace win32_resources {

// One control of a dialog template; positions in dialog units.
struct ControlTemplate {
  int id;
  const char* windowClass;  // "BUTTON", "EDIT", "STATIC", "LISTBOX", ...
  const char* text;
  std::uint32_t style;  // WS_CHILD | WS_VISIBLE | the kind's own styles
  std::uint32_t exStyle;
  int x, y, cx, cy;
};

// A dialog template: numeric id, or a name when the script names it.
struct DialogTemplate {
  unsigned id;
  const char* name;
  const char* caption;
  const char* fontName;
  int fontSize;
  std::uint32_t style;
  std::uint32_t exStyle;
  int x, y, cx, cy;
  const ControlTemplate* controls;
  std::size_t controlCount;
};

struct StringResource {
  unsigned id;
  const char* text;
};

// What the stand-in needs of a bitmap: its size and colour format.
struct BitmapResource {
  unsigned id;
  const char* name;
  int width;
  int height;
  int bitsPerPixel;
  int paletteEntries;
  int compression;  // 0: uncompressed
};

struct ResourceTables {
  const DialogTemplate* dialogs;
  std::size_t dialogCount;
  const StringResource* strings;
  std::size_t stringCount;
  const BitmapResource* bitmaps;
  std::size_t bitmapCount;
};

// The generated tables.
const ResourceTables& Tables();

// Finds a dialog template by a resource name as Win32 passes it (an integer
// resource or a text, compared without regard to case); null when absent.
const DialogTemplate* FindDialog(const char* resourceName);

// Finds a bitmap the same way; null when absent.
const BitmapResource* FindBitmap(const char* resourceName);

// Finds a string; null when absent.
const char* FindString(unsigned id);

}  // namespace win32_resources
