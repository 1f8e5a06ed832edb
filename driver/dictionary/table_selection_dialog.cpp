// Dialog 102, "Table Selection": the user moves entries of the table list
// from the source list to the chosen list; OK hands back the chosen ones.
// After each change of a list, the list scrolls sideways as far as its
// widest entry reaches, so that long descriptions can be read.
#include <windows.h>

#include <cstring>

#include "dictionary/list_extent.h"
#include "dictionary/table_list.h"
#include "dictionary/table_list_settings.h"
#include "frame/driver_heap.h"
#include "frame/process_state.h"
#include "interface/exports.h"
#include "resources/resource_ids.h"

namespace r3 {
namespace {

// How many entries one fill of the source list may bring.
constexpr std::uint16_t kSourceCapacity = 8000;
// Longest item text that moves between the lists.
constexpr int kItemTextMax = 255;

struct TableSelectionRequest {
  SapConnection* connection;
  char** names;
  std::uint16_t* flags;
  std::uint16_t maxEntries;
  std::int32_t count;
};

// The request of the dialog that is open; one per process.
TableSelectionRequest* activeRequest = nullptr;

void UpdateButtons(HWND dialog) {
  const LRESULT sourceSelected = SendDlgItemMessageA(dialog, IDC_SELECT_SOURCE, LB_GETSELCOUNT, 0, 0);
  const LRESULT chosenSelected = SendDlgItemMessageA(dialog, IDC_SELECT_CHOSEN, LB_GETSELCOUNT, 0, 0);
  EnableWindow(GetDlgItem(dialog, IDC_SELECT_ADD), sourceSelected > 0 ? TRUE : FALSE);
  EnableWindow(GetDlgItem(dialog, IDC_SELECT_REMOVE), chosenSelected > 0 ? TRUE : FALSE);
}

// Lists tables with the remembered choices (dialog 101 first unless the
// connection is silent) into the source list; the chosen list stays.
void FillSourceList(HWND dialog, TableSelectionRequest& request) {
  TableListOptions options = ProcessTableListSettings().options;
  if (ProcessTableListSettings().clusterTables == kNotChosen) {
    options.includeTables = 1;
    options.includeViews = 1;
  }
  SendDlgItemMessageA(dialog, IDC_SELECT_SOURCE, LB_RESETCONTENT, 0, 0);
  auto* names = static_cast<char**>(HeapAllocateZeroed(kSourceCapacity * sizeof(char*)));
  auto* flags = static_cast<std::uint16_t*>(HeapAllocateZeroed(kSourceCapacity * sizeof(std::uint16_t)));
  char errorText[kErrorTextSize] = "";
  std::int32_t count = 0;
  std::int32_t result = kOutOfMemory;
  if (names != nullptr && flags != nullptr) {
    result = SQLFetchTableNameListVer19(request.connection, 0, names, flags, kSourceCapacity,
                                        &count, &options, errorText);
  }
  if (result == kOk) {
    for (std::int32_t i = 0; i < count; ++i) {
      if (names[i] != nullptr) {
        SendDlgItemMessageA(dialog, IDC_SELECT_SOURCE, LB_ADDSTRING, 0,
                            reinterpret_cast<LPARAM>(names[i]));
      }
    }
    SQLFreeTableNameList(names, count, errorText);
  } else if (result != kCancelled) {
    if (result == kOutOfMemory && errorText[0] == '\0') {
      std::strcpy(errorText, "Out of memory while listing tables");
    }
    MessageBoxA(nullptr, errorText, "Table List Error", MB_OK | MB_ICONEXCLAMATION);
  }
  HeapRelease(names);
  HeapRelease(flags);
  FitHorizontalExtent(GetDlgItem(dialog, IDC_SELECT_SOURCE));
  UpdateButtons(dialog);
}

// Moves the selected items of one list to the other, from the last item to
// the first.
void MoveSelected(HWND dialog, int fromId, int toId) {
  const LRESULT items = SendDlgItemMessageA(dialog, fromId, LB_GETCOUNT, 0, 0);
  for (LRESULT i = items - 1; i >= 0; --i) {
    if (SendDlgItemMessageA(dialog, fromId, LB_GETSEL, static_cast<WPARAM>(i), 0) <= 0) continue;
    const LRESULT length = SendDlgItemMessageA(dialog, fromId, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
    if (length < 0 || length > kItemTextMax) continue;
    char text[kItemTextMax + 1] = "";
    SendDlgItemMessageA(dialog, fromId, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    SendDlgItemMessageA(dialog, toId, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    SendDlgItemMessageA(dialog, fromId, LB_DELETESTRING, static_cast<WPARAM>(i), 0);
  }
  FitHorizontalExtent(GetDlgItem(dialog, fromId));
  FitHorizontalExtent(GetDlgItem(dialog, toId));
  UpdateButtons(dialog);
}

// Hands back the first chosen items, as many as the request takes.
void HandBackChosen(HWND dialog, TableSelectionRequest& request) {
  const LRESULT items = SendDlgItemMessageA(dialog, IDC_SELECT_CHOSEN, LB_GETCOUNT, 0, 0);
  std::int32_t n = items < request.maxEntries ? static_cast<std::int32_t>(items) : request.maxEntries;
  if (n < 0) n = 0;
  std::int32_t written = 0;
  for (; written < n; ++written) {
    const LRESULT length =
        SendDlgItemMessageA(dialog, IDC_SELECT_CHOSEN, LB_GETTEXTLEN, static_cast<WPARAM>(written), 0);
    char* text = length >= 0 ? static_cast<char*>(HeapAllocateZeroed(static_cast<std::size_t>(length) + 1)) : nullptr;
    if (text == nullptr) break;
    SendDlgItemMessageA(dialog, IDC_SELECT_CHOSEN, LB_GETTEXT, static_cast<WPARAM>(written),
                        reinterpret_cast<LPARAM>(text));
    request.names[written] = text;
    request.flags[written] = 1;
  }
  request.count = written;
}

INT_PTR CALLBACK TableSelectionDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    activeRequest = reinterpret_cast<TableSelectionRequest*>(lParam);
    if (activeRequest != nullptr) FillSourceList(dialog, *activeRequest);
    return TRUE;
  }
  if (message != WM_COMMAND || activeRequest == nullptr) return FALSE;
  TableSelectionRequest& request = *activeRequest;
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  switch (id) {
    case IDC_SELECT_SOURCE:
    case IDC_SELECT_CHOSEN:
      if (code == LBN_DBLCLK) {
        if (id == IDC_SELECT_SOURCE) MoveSelected(dialog, IDC_SELECT_SOURCE, IDC_SELECT_CHOSEN);
        else MoveSelected(dialog, IDC_SELECT_CHOSEN, IDC_SELECT_SOURCE);
      } else if (code == LBN_SELCHANGE) {
        UpdateButtons(dialog);
      }
      return TRUE;
    case IDC_SELECT_ADD:
      MoveSelected(dialog, IDC_SELECT_SOURCE, IDC_SELECT_CHOSEN);
      return TRUE;
    case IDC_SELECT_REMOVE:
      MoveSelected(dialog, IDC_SELECT_CHOSEN, IDC_SELECT_SOURCE);
      return TRUE;
    case IDC_SELECT_NEW_FILTER:
      FillSourceList(dialog, request);
      return TRUE;
    case IDOK:
      HandBackChosen(dialog, request);
      EndDialog(dialog, 1);
      return TRUE;
    case IDCANCEL:
      EndDialog(dialog, 0);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

Result ChooseTables(SapConnection& connection, char** names, std::uint16_t* flags,
                    std::uint16_t maxEntries, std::int32_t* count) noexcept {
  TableSelectionRequest request{&connection, names, flags, maxEntries, *count};
  DialogBoxParamA(DriverModule(), MAKEINTRESOURCEA(IDD_TABLE_SELECTION), GetActiveWindow(),
                  &TableSelectionDialogProc, reinterpret_cast<LPARAM>(&request));
  activeRequest = nullptr;
  *count = request.count;
  return kOk;
}

}  // namespace r3
