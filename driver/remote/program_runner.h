// Running a generated ABAP program on the SAP system: the program goes to
// the function module Z_KVR_FETCH_DATA as a table of 72-character source
// lines, and its output comes back as a table of 1024-character lines that
// ProgramOutputReader decodes.
//
// The runner also keeps the connection's link healthy: a link serves at most
// 35 runs before it is reopened, and a run whose link fails is repeated once
// on a new link.
#pragma once

#include "interface/result_codes.h"
#include "remote/source_lines.h"
#include "rfc_api.h"

namespace r3 {

struct SapConnection;

// Runs at most this many programs on one link.
inline constexpr unsigned kRunsPerLink = 35;

// Runs the program head + statement + "." CR LF + tail (texts with CR LF
// line breaks; empty lines vanish): statement is the one the call builds,
// ended here. *outputTable is created when 0, else emptied; it holds the
// output after kOk and stays the caller's. kOk, kFailed (errorText, of
// kErrorTextSize bytes, says why), kOutOfMemory (no memory for the program
// text), kRefused (the server's security check refused) or kLogonFailed
// (connection is not a live one: it is not touched, nor are the output table
// and errorText).
[[nodiscard]] Result RunDictionaryProgram(SapConnection& connection, const char* head, const char* statement,
                                          const char* tail, ITAB_H* outputTable, char* errorText) noexcept;

// Runs the lines of head, then statement, then a line ".", then tail; an
// empty line stays a line of blanks. Results as above, without kOutOfMemory.
[[nodiscard]] Result RunQueryProgram(SapConnection& connection, const SourceLineList& head,
                                     const SourceLineList& statement, const SourceLineList& tail,
                                     ITAB_H* outputTable, char* errorText) noexcept;

// One call of Z_KVR_FETCH_DATA; returns the RFC return code. On
// RFC_EXCEPTION or RFC_SYS_EXCEPTION the exception name the library hands
// back is copied into exceptionName (256 bytes); otherwise exceptionName is
// left alone.
int CallFetchModule(RFC_HANDLE handle, ITAB_H outputTable, ITAB_H sourceTable,
                    char* exceptionName) noexcept;

}  // namespace r3
