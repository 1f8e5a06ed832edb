// The dialog procedure of "Allow Reporting On".
#include "dictionary/table_type_dialog.h"

#include <windows.h>

#include <cstring>

#include "dictionary/table_list_settings.h"
#include "dictionary/table_name_list.h"
#include "frame/process_state.h"
#include "interface/exports.h"
#include "resources/resource_ids.h"

namespace r3 {
namespace {

// Longest filter the dialog takes from its edit.
constexpr int kTypedFilterMax = 127;

UINT CheckState(std::int32_t flag) { return flag != 0 ? BST_CHECKED : BST_UNCHECKED; }

std::int16_t IsTicked(HWND dialog, int id) {
  return IsDlgButtonChecked(dialog, id) == BST_CHECKED ? 1 : 0;
}

void Initialise(HWND dialog, const TableListSettings& settings) {
  CheckDlgButton(dialog, IDC_TYPES_TRANSPARENT, CheckState(settings.options.includeTables));
  CheckDlgButton(dialog, IDC_TYPES_VIEWS, CheckState(settings.options.includeViews));
  CheckDlgButton(dialog, IDC_TYPES_CLUSTER, CheckState(settings.clusterTables));
  CheckDlgButton(dialog, IDC_TYPES_POOL, CheckState(settings.poolTables));
  CheckDlgButton(dialog, IDC_TYPES_DATA_CLUSTERS, CheckState(settings.dataClusters));
  SetDlgItemTextA(dialog, IDC_TYPES_FILTER, settings.options.nameFilter);
}

void TakeChoices(HWND dialog, TableListSettings& settings) {
  char* letter = settings.letters;
  if (IsTicked(dialog, IDC_TYPES_TRANSPARENT)) *letter++ = kKindTransparent;
  if (IsTicked(dialog, IDC_TYPES_VIEWS)) *letter++ = kKindView;
  if (IsTicked(dialog, IDC_TYPES_CLUSTER)) *letter++ = kKindCluster;
  if (IsTicked(dialog, IDC_TYPES_POOL)) *letter++ = kKindPool;
  *letter = '\0';
  settings.options.includeTables = IsTicked(dialog, IDC_TYPES_TRANSPARENT);
  settings.options.includeViews = IsTicked(dialog, IDC_TYPES_VIEWS);
  settings.clusterTables = IsTicked(dialog, IDC_TYPES_CLUSTER);
  settings.poolTables = IsTicked(dialog, IDC_TYPES_POOL);
  settings.dataClusters = IsTicked(dialog, IDC_TYPES_DATA_CLUSTERS);
  std::memset(settings.options.nameFilter, 0, sizeof settings.options.nameFilter);
  GetDlgItemTextA(dialog, IDC_TYPES_FILTER, settings.options.nameFilter, kTypedFilterMax + 1);
}

INT_PTR CALLBACK TableTypeDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  TableListSettings& settings = ProcessTableListSettings();
  if (message == WM_INITDIALOG) {
    Initialise(dialog, settings);
    return TRUE;
  }
  if (message != WM_COMMAND) return FALSE;
  switch (LOWORD(wParam)) {
    case IDOK:
      TakeChoices(dialog, settings);
      EndDialog(dialog, 1);
      return TRUE;
    case IDCANCEL:
      EndDialog(dialog, 0);
      return TRUE;
    default:
      return FALSE;
  }
}

void CopyPassedOn(TableListOptions& to, const TableListOptions& from) {
  to.includeTables = from.includeTables;
  to.includeViews = from.includeViews;
  std::memcpy(to.nameFilter, from.nameFilter, sizeof to.nameFilter);
  to.nameFilter[sizeof to.nameFilter - 1] = '\0';
  to.word272 = from.word272;
  to.word274 = from.word274;
}

}  // namespace

Result RunTableTypeDialog(TableListOptions& options, char* letters) noexcept {
  TableListSettings& settings = ProcessTableListSettings();
  CopyPassedOn(settings.options, options);
  std::memcpy(settings.letters, letters, kKindLettersSize);
  settings.letters[kKindLettersSize - 1] = '\0';
  if (settings.clusterTables == kNotChosen) {
    settings.clusterTables = settings.poolTables = settings.dataClusters =
        settings.options.includeTables;
  }
  const INT_PTR ended = DialogBoxParamA(DriverModule(), MAKEINTRESOURCEA(IDD_TABLE_TYPES),
                                        GetActiveWindow(), &TableTypeDialogProc, 0);
  if (ended != 1) return kCancelled;
  CopyPassedOn(options, settings.options);
  std::memcpy(letters, settings.letters, kKindLettersSize);
  return kOk;
}

}  // namespace r3
