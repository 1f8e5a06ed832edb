// The table field list: a program that asks the server for a table's fields,
// checks that the user may display the table, and returns the table class,
// the client mark and each field's name, description, type, length and
// offset.
#pragma once

#include <cstdint>

#include "frame/driver_heap.h"
#include "interface/result_codes.h"
#include "model/field_description.h"

namespace r3 {

struct SapConnection;

// Piece B of the program for a table name (quotes doubled).
HeapString TableFieldListPieceB(const char* table);

// Describes the table that name denotes (the text before its first "-").
// handleName (80 bytes) receives that table name in upper case; on kOk
// *fields receives a new heap array of *fieldCount descriptions and
// tableClass and hasClient are set. A name that is no dictionary name is
// refused with kFailed before anything is sent. kOk, kFailed (errorText
// says why), kOutOfMemory or kRefused.
[[nodiscard]] Result ListTableFields(SapConnection& connection, const char* name, FieldDescription** fields,
                                     std::int32_t* fieldCount, char* handleName, std::int32_t* tableClass,
                                     std::int32_t* hasClient, char* errorText);

}  // namespace r3
