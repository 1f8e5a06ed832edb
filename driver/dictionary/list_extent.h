// How far a list box of the driver's dialogs scrolls sideways.
#pragma once

#include <windows.h>

namespace r3 {

// Measures every item of the list in the list's own font and sets the
// list's horizontal extent to the widest one, so that a list with a
// horizontal scroll bar shows the bar exactly while an item is wider than
// the list. An empty list gets extent 0. When no memory or no device context
// is to be had, the extent stays as it was.
void FitHorizontalExtent(HWND list) noexcept;

}  // namespace r3
