// List boxes: sorted insertion (LBS_SORT), single and multiple selection
// (LBS_EXTENDEDSEL, LBS_MULTIPLESEL), the horizontal extent, and the LB_
// messages.
#include <strings.h>

#include <algorithm>
#include <cstring>

#include "window.h"

namespace r3win32 {
namespace {

int Count(HWND list) { return static_cast<int>(list->items.size()); }

bool ValidIndex(HWND list, WPARAM index) {
  return static_cast<int>(index) >= 0 && static_cast<int>(index) < Count(list);
}

// Sorted boxes order their items without regard to case; an item goes
// after the ones that compare equal to it.
int InsertSorted(HWND list, const std::string& text) {
  auto at = std::upper_bound(list->items.begin(), list->items.end(), text,
                             [](const std::string& t, const HWND__::Item& item) {
                               return strcasecmp(t.c_str(), item.text.c_str()) < 0;
                             });
  int index = static_cast<int>(at - list->items.begin());
  list->items.insert(at, HWND__::Item{text, false});
  return index;
}

int Insert(HWND list, int index, const char* text) {
  std::string t = text != nullptr ? text : "";
  if (index < 0 || index > Count(list)) index = Count(list);
  list->items.insert(list->items.begin() + index, HWND__::Item{t, false});
  return index;
}

void ShiftCaret(HWND list, int index, int by) {
  if (list->caret >= index) list->caret = std::max(0, list->caret + by);
  if (list->anchor >= index) list->anchor = std::max(0, list->anchor + by);
}

int FindItem(HWND list, WPARAM start, const char* text, bool exact) {
  int n = Count(list);
  if (n == 0 || text == nullptr) return LB_ERR;
  int first = static_cast<int>(start);
  first = (first < 0 || first >= n) ? 0 : first + 1;
  std::size_t len = std::strlen(text);
  for (int k = 0; k < n; ++k) {
    const std::string& item = list->items[(first + k) % n].text;
    bool hit = exact ? strcasecmp(item.c_str(), text) == 0
                     : strncasecmp(item.c_str(), text, len) == 0;
    if (hit) return (first + k) % n;
  }
  return LB_ERR;
}

void SelectOnly(HWND list, int index) {
  for (int i = 0; i < Count(list); ++i) list->items[i].selected = i == index;
}

}  // namespace

bool IsMultiSelect(HWND list) { return (list->style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }

LRESULT ListBoxMessage(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
  const char* text = reinterpret_cast<const char*>(lParam);
  switch (message) {
    case LB_ADDSTRING: {
      int index = (list->style & LBS_SORT) ? InsertSorted(list, text ? text : "")
                                           : Insert(list, -1, text);
      ShiftCaret(list, index + 1, 1);
      return index;
    }
    case LB_INSERTSTRING: {
      int at = static_cast<int>(wParam);
      if (at > Count(list)) return LB_ERR;
      int index = Insert(list, at, text);
      ShiftCaret(list, index + 1, 1);
      return index;
    }
    case LB_DELETESTRING:
      if (!ValidIndex(list, wParam)) return LB_ERR;
      list->items.erase(list->items.begin() + static_cast<int>(wParam));
      ShiftCaret(list, static_cast<int>(wParam) + 1, -1);
      return Count(list);
    case LB_RESETCONTENT:
      list->items.clear();
      list->caret = list->anchor = 0;
      return 0;
    case LB_GETCOUNT:
      return Count(list);
    case LB_GETTEXT:
      if (!ValidIndex(list, wParam) || lParam == 0) return LB_ERR;
      // Like the real one, it writes the whole item: the caller's buffer
      // must hold LB_GETTEXTLEN + 1 bytes.
      std::memcpy(reinterpret_cast<char*>(lParam), list->items[wParam].text.c_str(),
                  list->items[wParam].text.size() + 1);
      return static_cast<LRESULT>(list->items[wParam].text.size());
    case LB_GETTEXTLEN:
      if (!ValidIndex(list, wParam)) return LB_ERR;
      return static_cast<LRESULT>(list->items[wParam].text.size());
    case LB_SETSEL: {
      if (!IsMultiSelect(list)) return LB_ERR;
      int index = static_cast<int>(lParam);
      if (index == -1) {
        for (auto& item : list->items) item.selected = wParam != 0;
        return LB_OKAY;
      }
      if (index < 0 || index >= Count(list)) return LB_ERR;
      list->items[index].selected = wParam != 0;
      return LB_OKAY;
    }
    case LB_GETSEL:
      if (!ValidIndex(list, wParam)) return LB_ERR;
      return list->items[wParam].selected ? 1 : 0;
    case LB_GETSELCOUNT:
      if (!IsMultiSelect(list)) return LB_ERR;
      return std::count_if(list->items.begin(), list->items.end(),
                           [](const HWND__::Item& item) { return item.selected; });
    case LB_GETSELITEMS: {
      if (!IsMultiSelect(list)) return LB_ERR;
      int* out = reinterpret_cast<int*>(lParam);
      int n = 0;
      for (int i = 0; i < Count(list) && n < static_cast<int>(wParam); ++i) {
        if (list->items[i].selected) out[n++] = i;
      }
      return n;
    }
    case LB_SETCURSEL: {
      if (IsMultiSelect(list)) return LB_ERR;
      int index = static_cast<int>(wParam);
      if (index < 0 || index >= Count(list)) {
        SelectOnly(list, -1);
        return LB_ERR;
      }
      SelectOnly(list, index);
      list->caret = list->anchor = index;
      return index;
    }
    case LB_GETCURSEL:
      if (IsMultiSelect(list)) return Count(list) == 0 ? LB_ERR : list->caret;
      for (int i = 0; i < Count(list); ++i) {
        if (list->items[i].selected) return i;
      }
      return LB_ERR;
    case LB_SETHORIZONTALEXTENT:
      list->horizontalExtent = static_cast<int>(wParam);
      return 0;
    case LB_GETHORIZONTALEXTENT:
      return list->horizontalExtent;
    case LB_FINDSTRING:
      return FindItem(list, wParam, text, false);
    case LB_FINDSTRINGEXACT:
      return FindItem(list, wParam, text, true);
    case LB_SELECTSTRING: {
      int index = FindItem(list, wParam, text, false);
      if (index != LB_ERR && !IsMultiSelect(list)) {
        SelectOnly(list, index);
        list->caret = list->anchor = index;
      }
      return index;
    }
    default:
      return 0;
  }
}

bool ClickListItem(HWND list, int item, ClickMode mode) {
  if (item < 0 || item >= Count(list)) return false;
  if (!IsMultiSelect(list)) {
    SelectOnly(list, item);
    list->anchor = item;
  } else if ((list->style & LBS_MULTIPLESEL) || mode == ClickMode::kCtrl) {
    list->items[item].selected = !list->items[item].selected;
    list->anchor = item;
  } else if (mode == ClickMode::kShift) {
    int lo = std::min(list->anchor, item);
    int hi = std::max(list->anchor, item);
    for (int i = 0; i < Count(list); ++i) list->items[i].selected = i >= lo && i <= hi;
  } else {
    SelectOnly(list, item);
    list->anchor = item;
  }
  list->caret = item;
  return true;
}

}  // namespace r3win32
