// The records the report engine hands to the logon exports: the logon record
// with the server, option text and user, and the extendable options with the
// prompt mode. Both are read and written in place.
#pragma once

#include <cstdint>

#include "record_layout.h"

namespace r3 {

#pragma pack(push, 1)

// Passed by address to both logon exports; texts are NUL-terminated.
struct ServerLogonRecord {
  char serverKind[255];  // out: "SAP R/3"
  char serverName[255];  // in: host to log on to; out: host that was used
  char options[255];     // in: option text; out: the text rebuilt from the values used
  char userId[257];      // in: at most 12 characters are taken; out: the user used
  // Two words after the user ID that every logon clears (out: 0).
  std::uint16_t clearedWord1;
  std::uint16_t clearedWord2;
};

// A record of 16-bit words; only as many words as `size` covers are read.
struct ExtendableLogonOptions {
  std::uint16_t size;        // the record's size in bytes
  std::uint16_t word1;       // not read
  std::uint16_t word2;       // not read
  std::uint16_t promptMode;  // read when size >= 8: 0 never prompt, 1 and 2 prompt
};

#pragma pack(pop)

R3_CHECK_SIZE(ServerLogonRecord, 1026);
R3_CHECK_OFFSET(ServerLogonRecord, serverName, 255);
R3_CHECK_OFFSET(ServerLogonRecord, options, 510);
R3_CHECK_OFFSET(ServerLogonRecord, userId, 765);
R3_CHECK_OFFSET(ServerLogonRecord, clearedWord1, 1022);
R3_CHECK_OFFSET(ServerLogonRecord, clearedWord2, 1024);
R3_CHECK_SIZE(ExtendableLogonOptions, 8);
R3_CHECK_OFFSET(ExtendableLogonOptions, promptMode, 6);

}  // namespace r3
