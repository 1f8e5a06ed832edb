// Fonts of the stand-in: a dialog's font from its template and the system
// font that a device context starts with.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

struct HFONT__ {
  std::string face;
  int pointSize = 0;
  int height = 0;     // pixels of a line at 96 dots per inch
  int charWidth = 0;  // pixels of every character
  ~HFONT__();         // no longer selectable
};

namespace r3win32 {

// A font of the given face and size; device contexts can select it while
// it lives.
std::unique_ptr<HFONT__> MakeFont(const char* face, int pointSize);

// The font of a device context that no font was selected into.
HFONT SystemFont();

}  // namespace r3win32
