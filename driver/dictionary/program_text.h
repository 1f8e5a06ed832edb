// Pieces shared by the dictionary programs: the form that writes a record's
// components as output items, and quoting a text as an ABAP literal.
#pragma once

#include "frame/driver_heap.h"

namespace r3 {

// A line holding one blank, then the form append_data: each component of
// the record `ln` becomes an item "<length>:<value>:" of the output table
// `dt`, packed into 1024-character lines. Every line ends with CR LF.
extern const char kAppendDataForm[];

// The display check of the table in NAME: by the security module when the
// system has one, else by S_TABU_DIS for the table's group; a refusal
// raises KVR_SECURITY_ERROR. Every line ends with CR LF.
extern const char kDisplayCheckOfName[];

// Appends text with every single quote doubled, so that it stays one value
// inside a quoted ABAP literal. Bytes above 127 pass unchanged.
void AppendAbapQuoted(HeapString& out, const char* text);

// Copies the text of name before its first "-" (all of it without one) into
// dest, at most maxLength characters, NUL-terminated.
void CopyNameBeforeDash(char* dest, const char* name, int maxLength) noexcept;

}  // namespace r3
