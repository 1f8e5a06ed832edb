// MemoStore: the temporary file that holds the long values of one memo
// column of a query, each followed by its NUL. It lives as long as the
// query's state; destroying it closes and deletes the file, so no SAP data
// stays behind on disk.
#pragma once

#include <windows.h>

#include <cstdint>

#include "frame/driver_heap.h"

namespace r3 {

class MemoStore : public HeapObject {
 public:
  // Creates a new empty file named "memo..." in the Windows temporary
  // directory and opens it for reading and writing. When that fails the
  // store exists without a file.
  MemoStore() noexcept;
  // Closes the file and deletes it.
  ~MemoStore();
  MemoStore(const MemoStore&) = delete;
  MemoStore& operator=(const MemoStore&) = delete;

  bool HasFile() const noexcept { return file_ != HFILE_ERROR; }
  const char* Path() const noexcept { return path_; }

 private:
  HFILE file_ = HFILE_ERROR;
  std::uint32_t defaultOffset_ = 0;  // the offset a failed append reports
  char* path_ = nullptr;             // owned
};

}  // namespace r3
