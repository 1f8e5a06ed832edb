// Temporary files: the temporary directory (TMPDIR), uniquely named files
// that only their owner may read, and the old handle-based file calls.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "state.h"

namespace {

void SetErrorFromErrno() {
  switch (errno) {
    case ENOENT: SetLastError(ERROR_FILE_NOT_FOUND); break;
    case ENOTDIR: SetLastError(ERROR_PATH_NOT_FOUND); break;
    case EEXIST: SetLastError(ERROR_FILE_EXISTS); break;
    case EBADF: SetLastError(ERROR_INVALID_HANDLE); break;
    case EINVAL: SetLastError(ERROR_INVALID_PARAMETER); break;
    case ENOMEM: SetLastError(ERROR_NOT_ENOUGH_MEMORY); break;
    case ENOSPC: SetLastError(ERROR_DISK_FULL); break;
    default: SetLastError(ERROR_ACCESS_DENIED); break;
  }
}

std::string TempDirectory() {
  const char* dir = std::getenv("TMPDIR");
  std::string path = dir != nullptr && dir[0] != '\0' ? dir : "/tmp";
  if (path.back() != '/') path += '/';
  return path;
}

// The unique number tried first; later tries count up from it.
unsigned FirstUniqueNumber() {
  static unsigned next = static_cast<unsigned>(std::time(nullptr)) ^ static_cast<unsigned>(getpid() << 8);
  return next++;
}

// Only handles that _lopen or _lcreat gave out are files here, so that a
// stray handle never reaches the process's own descriptors.
bool Known(HFILE file) {
  if (r3win32::GetState().openFiles.count(file) != 0) return true;
  SetLastError(ERROR_INVALID_HANDLE);
  return false;
}

HFILE Track(int fd) {
  if (fd < 0) {
    SetErrorFromErrno();
    return HFILE_ERROR;
  }
  r3win32::GetState().openFiles.insert(fd);
  return fd;
}

}  // namespace

// Answers the length written without its NUL, or, when the buffer is too
// small, the size it needs (NUL included) and writes nothing.
DWORD WINAPI GetTempPathA(DWORD bufferLength, LPSTR buffer) {
  std::string path = TempDirectory();
  if (buffer == nullptr || path.size() + 1 > bufferLength) return static_cast<DWORD>(path.size() + 1);
  std::memcpy(buffer, path.c_str(), path.size() + 1);
  return static_cast<DWORD>(path.size());
}

// With unique 0, creates a new empty file "<path><prefix><hex>.tmp" that
// only its owner may read or write, and answers its number; with another
// unique number only makes the name. Answers 0 on failure.
UINT WINAPI GetTempFileNameA(LPCSTR pathName, LPCSTR prefix, UINT unique, LPSTR tempFileName) {
  if (pathName == nullptr || tempFileName == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::string dir = pathName;
  if (dir.empty()) dir = "./";
  if (dir.back() != '/') dir += '/';
  std::string start = dir + std::string(prefix != nullptr ? prefix : "").substr(0, 3);

  auto nameFor = [&](unsigned number) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%X", number & 0xFFFF);
    return start + hex + ".tmp";
  };
  auto hand = [&](const std::string& name, UINT number) -> UINT {
    if (name.size() >= MAX_PATH) {
      SetLastError(ERROR_BUFFER_OVERFLOW);
      return 0;
    }
    std::memcpy(tempFileName, name.c_str(), name.size() + 1);
    return number;
  };

  if (unique != 0) return hand(nameFor(unique), unique & 0xFFFF);
  if (nameFor(0xFFFF).size() >= MAX_PATH) return hand(nameFor(0xFFFF), 0);
  unsigned first = FirstUniqueNumber();
  for (unsigned k = 0; k < 0xFFFF; ++k) {
    unsigned number = (first + k) % 0xFFFF + 1;
    std::string name = nameFor(number);
    int fd = open(name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      SetErrorFromErrno();
      return 0;
    }
    fchmod(fd, 0600);
    close(fd);
    return hand(name, number);
  }
  SetLastError(ERROR_FILE_EXISTS);
  return 0;
}

HFILE WINAPI _lopen(LPCSTR pathName, int readWrite) {
  if (pathName == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return HFILE_ERROR;
  }
  int access = (readWrite & 3) == OF_WRITE ? O_WRONLY : (readWrite & 3) == OF_READWRITE ? O_RDWR : O_RDONLY;
  return Track(open(pathName, access | O_CLOEXEC));
}

HFILE WINAPI _lcreat(LPCSTR pathName, int) {
  if (pathName == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return HFILE_ERROR;
  }
  return Track(open(pathName, O_CREAT | O_TRUNC | O_RDWR | O_CLOEXEC, 0600));
}

LONG WINAPI _llseek(HFILE file, LONG offset, int origin) {
  if (!Known(file)) return HFILE_ERROR;
  int whence = origin == FILE_END ? SEEK_END : origin == FILE_CURRENT ? SEEK_CUR : SEEK_SET;
  off_t position = lseek(file, offset, whence);
  if (position < 0 || position > INT32_MAX) {
    if (position >= 0) errno = EINVAL;
    SetErrorFromErrno();
    return HFILE_ERROR;
  }
  return static_cast<LONG>(position);
}

UINT WINAPI _lread(HFILE file, LPVOID buffer, UINT bytes) {
  if (!Known(file)) return static_cast<UINT>(HFILE_ERROR);
  int& untilFailure = r3win32::GetState().readsUntilFailure;
  if (untilFailure > 0 && --untilFailure == 0) {
    SetLastError(ERROR_READ_FAULT);
    return static_cast<UINT>(HFILE_ERROR);
  }
  UINT done = 0;
  while (done < bytes) {
    ssize_t n = read(file, static_cast<char*>(buffer) + done, bytes - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      SetErrorFromErrno();
      return static_cast<UINT>(HFILE_ERROR);
    }
    if (n == 0) break;
    done += static_cast<UINT>(n);
  }
  return done;
}

// Writing 0 bytes cuts the file at the current position, as on Windows.
UINT WINAPI _lwrite(HFILE file, LPCCH buffer, UINT bytes) {
  if (!Known(file)) return static_cast<UINT>(HFILE_ERROR);
  if (bytes == 0) {
    off_t position = lseek(file, 0, SEEK_CUR);
    if (position < 0 || ftruncate(file, position) != 0) {
      SetErrorFromErrno();
      return static_cast<UINT>(HFILE_ERROR);
    }
    return 0;
  }
  long long& space = r3win32::GetState().freeDiskSpace;
  if (space == 0) {
    SetLastError(ERROR_DISK_FULL);
    return static_cast<UINT>(HFILE_ERROR);
  }
  if (space > 0 && bytes > space) bytes = static_cast<UINT>(space);
  UINT done = 0;
  while (done < bytes) {
    ssize_t n = write(file, buffer + done, bytes - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      SetErrorFromErrno();
      return static_cast<UINT>(HFILE_ERROR);
    }
    done += static_cast<UINT>(n);
  }
  if (space > 0) space -= done;
  return done;
}

HFILE WINAPI _lclose(HFILE file) {
  if (!Known(file)) return HFILE_ERROR;
  r3win32::GetState().openFiles.erase(file);
  if (close(file) != 0) {
    SetErrorFromErrno();
    return HFILE_ERROR;
  }
  return 0;
}

BOOL WINAPI DeleteFileA(LPCSTR fileName) {
  if (fileName == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (unlink(fileName) != 0) {
    SetErrorFromErrno();
    return FALSE;
  }
  return TRUE;
}
