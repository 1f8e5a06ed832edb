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
  // store exists without a file, and Failure() says why.
  MemoStore() noexcept;
  // Closes the file and deletes it.
  ~MemoStore();
  MemoStore(const MemoStore&) = delete;
  MemoStore& operator=(const MemoStore&) = delete;

  // Writes count bytes at the end of the file. Answers true with the bytes
  // written and the offset they start at; false with both 0 when they could
  // not all be written (a full disk): part of a value is no value.
  bool Append(const void* bytes, std::uint32_t count, std::uint32_t* written,
              std::uint32_t* offset) noexcept;
  // Reads up to count bytes from offset into destination. Answers true with
  // the bytes read; false with 0 when nothing could be read.
  bool ReadAt(void* destination, std::uint32_t count, std::uint32_t offset,
              std::uint32_t* read) noexcept;

  // Bytes the file holds; 0 without a file.
  std::uint32_t Size() noexcept;

  bool HasFile() const noexcept { return file_ != HFILE_ERROR; }
  // True when the file was made but its path could not be kept: the store
  // has no file for want of memory, not for want of a temporary folder.
  bool OutOfMemory() const noexcept { return outOfMemory_; }
  const char* Path() const noexcept { return path_; }
  // For a store without a file: the user's text of what failed, naming the
  // folder or the file; empty for a store with a file.
  const char* Failure() const noexcept { return failure_; }

 private:
  HFILE file_ = HFILE_ERROR;
  std::uint32_t defaultOffset_ = 0;  // the offset a failed append reports
  char* path_ = nullptr;             // owned
  bool outOfMemory_ = false;
  char failure_[MAX_PATH + 64] = "";
};

}  // namespace r3
