// Reading the field records of a field-list program's output.
#pragma once

#include <cstdint>

#include "interface/result_codes.h"
#include "model/field_description.h"

namespace r3 {

class ProgramOutputReader;
struct SapConnection;

// Values each field record of a field-list program holds.
inline constexpr int kValuesPerField = 5;

// The number of field records after headerValues header values in an output
// of values items; never negative.
std::int32_t FieldRecordCount(int values, int headerValues) noexcept;

// The number of cluster keys the server reported, kept within the fields
// there are: the read forms take the first keyCount fields as the keys.
std::int32_t KeyCountWithin(std::int32_t reported, std::int32_t fieldCount) noexcept;

// Allocates count zeroed descriptions (null for 0); false when the heap
// refuses.
bool AllocateFieldDescriptions(std::int32_t count, FieldDescription** fields) noexcept;

// Reads one field record: name, description, type, length, offset. A value
// that cannot be read leaves its member empty or 0.
void ReadFieldRecord(ProgramOutputReader& reader, FieldDescription& field) noexcept;

// Reads the header values of a field-list program's output; fieldCount is
// the number of field records that follow them.
using FieldListHeaderReader = void (*)(ProgramOutputReader& reader, std::int32_t fieldCount,
                                       void* context);

// Runs a field-list program made of pieceA, pieceB and pieceC, then reads
// its output: headerValues values through readHeader, then the field
// records into a heap array. More than a record can hold fails with "Too
// many fields\nThe <kind> <name> has <n> fields."; an answer that cannot be
// true (a header or last record cut short, a field without a name, a
// length below 0 or of the largest 32-bit value) fails with "Invalid field
// list" and a line that names the field. kOk, kFailed (errorText says
// why), kOutOfMemory, or the runner's answer.
[[nodiscard]] Result RunFieldListProgram(SapConnection& connection, const char* pieceA, const char* pieceB,
                                         const char* pieceC, const char* kind, const char* name,
                                         int headerValues, FieldListHeaderReader readHeader, void* context,
                                         FieldDescription** fields, std::int32_t* fieldCount,
                                         char* errorText);

// Reads a value of at most maxLength characters as a decimal number.
std::int32_t ReadNumber(ProgramOutputReader& reader, int maxLength) noexcept;

}  // namespace r3
