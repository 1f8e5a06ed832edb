// Fonts and device contexts: WM_GETFONT of a dialog's controls gives the
// dialog's font (window.cpp), GetDC gives a device context over a window,
// and GetTextExtentPoint32A measures text in the font selected into it.
// Every character of a font is equally wide, about as wide as the average
// character of the real font: 5 pixels at 8 points, 8 in the 12-point
// system font, so that a test can tell which font a measure used.
#include "fonts.h"

#include <set>

#include "state.h"
#include "window.h"

struct HDC__ {
  HWND window = nullptr;
  HFONT font = nullptr;
};

namespace {

std::set<HFONT>& LiveFonts() {
  static std::set<HFONT> fonts;
  return fonts;
}

std::set<HDC>& LiveDeviceContexts() {
  static std::set<HDC> contexts;
  return contexts;
}

}  // namespace

HFONT__::~HFONT__() { LiveFonts().erase(this); }

namespace r3win32 {

std::unique_ptr<HFONT__> MakeFont(const char* face, int pointSize) {
  auto font = std::make_unique<HFONT__>();
  font->face = face != nullptr ? face : "";
  font->pointSize = pointSize;
  font->height = (pointSize * 96 + 36) / 72;
  font->charWidth = font->height / 2;
  LiveFonts().insert(font.get());
  return font;
}

HFONT SystemFont() {
  static HFONT font = MakeFont("System", 12).release();  // lives as long as the process
  return font;
}

}  // namespace r3win32

int win32_testing::OpenDeviceContextCount() { return static_cast<int>(LiveDeviceContexts().size()); }

// A null window gives a context of the screen.
HDC WINAPI GetDC(HWND window) {
  if (window != nullptr && r3win32::Check(window) == nullptr) return nullptr;
  HDC dc = new HDC__{window, r3win32::SystemFont()};
  LiveDeviceContexts().insert(dc);
  return dc;
}

int WINAPI ReleaseDC(HWND, HDC dc) {
  if (LiveDeviceContexts().erase(dc) == 0) return 0;
  delete dc;
  return 1;
}

// Only fonts can be selected here; anything else is refused with null.
HGDIOBJ WINAPI SelectObject(HDC dc, HGDIOBJ object) {
  HFONT font = static_cast<HFONT>(object);
  if (LiveDeviceContexts().count(dc) == 0 || LiveFonts().count(font) == 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  HFONT previous = dc->font;
  dc->font = font;
  return previous;
}

BOOL WINAPI GetTextExtentPoint32A(HDC dc, LPCSTR text, int length, LPSIZE size) {
  if (LiveDeviceContexts().count(dc) == 0 || LiveFonts().count(dc->font) == 0 || size == nullptr ||
      length < 0 || (text == nullptr && length > 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  size->cx = length * dc->font->charWidth;
  size->cy = dc->font->height;
  return TRUE;
}
