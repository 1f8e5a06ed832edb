// The codes every export answers with, and the size of the error texts
// that carry the reason of a failure.
#pragma once

#include <cstddef>
#include <cstdint>

namespace r3 {

// The codes every export answers with.
enum Result : std::int32_t {
  kOk = 0,
  kFailed = 1,           // the export's error text says why
  kOutOfMemory = 2,      // also: the connection has no open RFC link
  kRefused = 4,          // the SAP system's security check refused the table
  kCancelled = 6,        // the user cancelled a dialog
  kInvalidArgument = 7,  // invalid argument or handle
  kNotSupported = 8,
  kLogonFailed = 12,     // also: no connection is known
};

// Error texts are caller buffers of at least this many bytes; the driver
// writes at most kErrorTextSize - 1 characters and a NUL.
inline constexpr std::size_t kErrorTextSize = 255;

}  // namespace r3
