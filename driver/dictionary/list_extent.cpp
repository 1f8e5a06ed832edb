// The horizontal extent of a list box, measured from its items.
#include "dictionary/list_extent.h"

#include "frame/driver_heap.h"

namespace r3 {
namespace {

// The list draws an item's text a pixel in from its left edge; a few pixels
// more keep the last letter clear of the frame when scrolled to the end.
constexpr LONG kTextMargin = 4;

LRESULT LongestItem(HWND list) {
  const LRESULT items = SendMessageA(list, LB_GETCOUNT, 0, 0);
  LRESULT longest = 0;
  for (LRESULT i = 0; i < items; ++i) {
    const LRESULT length = SendMessageA(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
    if (length > longest) longest = length;
  }
  return longest;
}

// The width in pixels of the widest item, each read into text (room for
// longest characters and the NUL).
LONG WidestItem(HWND list, HDC dc, char* text, LRESULT longest) {
  const LRESULT items = SendMessageA(list, LB_GETCOUNT, 0, 0);
  LONG widest = 0;
  for (LRESULT i = 0; i < items; ++i) {
    const LRESULT length = SendMessageA(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
    if (length <= 0 || length > longest) continue;
    SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    SIZE size{};
    if (GetTextExtentPoint32A(dc, text, static_cast<int>(length), &size) && size.cx > widest) {
      widest = size.cx;
    }
  }
  return widest;
}

}  // namespace

void FitHorizontalExtent(HWND list) noexcept {
  const LRESULT longest = LongestItem(list);
  auto* text = static_cast<char*>(HeapAllocateZeroed(static_cast<std::size_t>(longest) + 1));
  if (text == nullptr) return;
  HDC dc = GetDC(list);
  if (dc == nullptr) {
    HeapRelease(text);
    return;
  }
  // A list without a font of its own (null) draws in the system font, which
  // a new device context already has.
  const auto font = reinterpret_cast<HGDIOBJ>(SendMessageA(list, WM_GETFONT, 0, 0));
  HGDIOBJ previous = font != nullptr ? SelectObject(dc, font) : nullptr;
  const LONG widest = WidestItem(list, dc, text, longest);
  if (previous != nullptr) SelectObject(dc, previous);
  ReleaseDC(list, dc);
  HeapRelease(text);
  SendMessageA(list, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(widest > 0 ? widest + kTextMargin : 0), 0);
}

}  // namespace r3
