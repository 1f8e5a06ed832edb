#include "records/memo_store.h"

namespace r3 {

MemoStore::MemoStore() noexcept {
  char folder[MAX_PATH + 1] = "";
  char path[MAX_PATH + 1] = "";
  DWORD folderLength = GetTempPathA(MAX_PATH, folder);
  if (folderLength == 0 || folderLength > MAX_PATH) return;
  if (GetTempFileNameA(folder, "memo", 0, path) == 0) return;
  path_ = HeapCopyText(path);
  if (path_ == nullptr) {
    DeleteFileA(path);  // the system made the file; without its path it would stay
    return;
  }
  file_ = _lopen(path_, OF_READWRITE);
  defaultOffset_ = 0;
}

MemoStore::~MemoStore() {
  if (file_ != HFILE_ERROR) _lclose(file_);
  if (path_ != nullptr) {
    DeleteFileA(path_);
    HeapRelease(path_);
  }
}

}  // namespace r3
