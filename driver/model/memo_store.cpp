#include "model/memo_store.h"

#include <cstdio>

namespace r3 {

MemoStore::MemoStore() noexcept {
  char folder[MAX_PATH + 1] = "";
  char path[MAX_PATH + 1] = "";
  DWORD folderLength = GetTempPathA(MAX_PATH, folder);
  if (folderLength == 0 || folderLength > MAX_PATH) {
    std::snprintf(failure_, sizeof failure_, "Cannot create a memo file for long texts: there is no temporary folder.");
    return;
  }
  if (GetTempFileNameA(folder, "memo", 0, path) == 0) {
    std::snprintf(failure_, sizeof failure_, "Cannot create a memo file for long texts in %s.", folder);
    return;
  }
  path_ = HeapCopyText(path);
  if (path_ == nullptr) {
    DeleteFileA(path);  // the system made the file; without its path it would stay
    outOfMemory_ = true;
    return;
  }
  file_ = _lopen(path_, OF_READWRITE);
  if (file_ == HFILE_ERROR) std::snprintf(failure_, sizeof failure_, "Cannot open the memo file %s.", path_);
  defaultOffset_ = 0;
}

MemoStore::~MemoStore() {
  if (file_ != HFILE_ERROR) _lclose(file_);
  if (path_ != nullptr) {
    DeleteFileA(path_);
    HeapRelease(path_);
  }
}

bool MemoStore::Append(const void* bytes, std::uint32_t count, std::uint32_t* written,
                       std::uint32_t* offset) noexcept {
  *offset = defaultOffset_;
  *written = 0;
  if (file_ == HFILE_ERROR) return false;
  const LONG end = _llseek(file_, 0, FILE_END);
  if (count == 0 || end == HFILE_ERROR || end < 0) return false;
  const UINT done = _lwrite(file_, static_cast<LPCCH>(bytes), count);
  if (done == static_cast<UINT>(HFILE_ERROR) || done != count) return false;
  *written = done;
  *offset = static_cast<std::uint32_t>(end);
  return true;
}

std::uint32_t MemoStore::Size() noexcept {
  if (file_ == HFILE_ERROR) return 0;
  const LONG end = _llseek(file_, 0, FILE_END);
  return end == HFILE_ERROR || end < 0 ? 0 : static_cast<std::uint32_t>(end);
}

bool MemoStore::ReadAt(void* destination, std::uint32_t count, std::uint32_t offset,
                       std::uint32_t* read) noexcept {
  *read = 0;
  if (file_ == HFILE_ERROR) return false;
  // The handle-based calls count offsets in 31 bits.
  if (offset > 0x7FFFFFFFu) return false;
  if (_llseek(file_, static_cast<LONG>(offset), FILE_BEGIN) == HFILE_ERROR) return false;
  const UINT done = _lread(file_, destination, count);
  if (done == static_cast<UINT>(HFILE_ERROR) || done == 0) return false;
  *read = done;
  return true;
}

}  // namespace r3
