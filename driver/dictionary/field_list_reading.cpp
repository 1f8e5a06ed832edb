// Reading field records, shared by the table and cluster field lists.
#include "dictionary/field_list_reading.h"

#include <cstdio>
#include <limits>

#include "connection/option_text.h"
#include "connection/rfc_connection.h"
#include "frame/driver_heap.h"
#include "interface/exports.h"
#include "model/row_set.h"
#include "remote/program_output_reader.h"
#include "remote/program_runner.h"

namespace r3 {

namespace {

constexpr int kNumberMax = 16;

// Names what the field list says of the field at position (from 1): its
// name when it has one.
void DescribeField(char* out, std::size_t size, const char* fieldName, std::int32_t position) {
  if (*fieldName != '\0') {
    std::snprintf(out, size, "the field %.80s", fieldName);
  } else {
    std::snprintf(out, size, "field %d", static_cast<int>(position));
  }
}

// A field record no dictionary can hold: no name, or a length below 0 or
// one whose display length (plus 1) leaves a 32-bit integer. Writes why.
bool IsTrueFieldRecord(const FieldDescription& field, std::int32_t position, const char* kind,
                       const char* name, char* errorText) {
  if (field.name[0] == '\0') {
    std::snprintf(errorText, kErrorTextSize,
                  "Invalid field list\nThe server gave field %d of the %s %s no name.",
                  static_cast<int>(position), kind, name);
    return false;
  }
  if (field.length < 0 || field.length == std::numeric_limits<std::int32_t>::max()) {
    std::snprintf(errorText, kErrorTextSize,
                  "Invalid field list\nThe server gave the field %.80s of the %s %s the length %d.",
                  field.name, kind, name, static_cast<int>(field.length));
    return false;
  }
  return true;
}

// Reads the header and the field records into array (count of them) and
// checks them; an output whose values do not make a whole header and whole
// records is refused too. False with errorText written on a refusal.
bool ReadFieldRecords(ProgramOutputReader& reader, int values, int headerValues,
                      FieldListHeaderReader readHeader, void* context, FieldDescription* array,
                      std::int32_t count, const char* kind, const char* name, char* errorText) {
  if (values > 0 && values < headerValues) {
    std::snprintf(errorText, kErrorTextSize,
                  "Invalid field list\nThe server's answer for the %s %s ends inside its header.",
                  kind, name);
    return false;
  }
  readHeader(reader, count, context);
  for (std::int32_t i = 0; i < count; ++i) {
    ReadFieldRecord(reader, array[i]);
    if (!IsTrueFieldRecord(array[i], i + 1, kind, name, errorText)) return false;
  }
  if (values > headerValues && (values - headerValues) % kValuesPerField != 0) {
    char fieldName[kFieldNameMax + 1] = "";
    reader.ReadValue(fieldName, kFieldNameMax);
    char field[kFieldNameMax + 16];
    DescribeField(field, sizeof field, fieldName, count + 1);
    std::snprintf(errorText, kErrorTextSize,
                  "Invalid field list\nThe server's record of %s of the %s %s is incomplete.", field,
                  kind, name);
    return false;
  }
  return true;
}

}  // namespace

std::int32_t FieldRecordCount(int values, int headerValues) noexcept {
  if (values <= headerValues) return 0;
  return (values - headerValues) / kValuesPerField;
}

std::int32_t KeyCountWithin(std::int32_t reported, std::int32_t fieldCount) noexcept {
  if (reported < 0) return 0;
  return reported > fieldCount ? fieldCount : reported;
}

bool AllocateFieldDescriptions(std::int32_t count, FieldDescription** fields) noexcept {
  *fields = nullptr;
  if (count <= 0) return true;
  if (static_cast<std::size_t>(count) > std::numeric_limits<std::size_t>::max() / sizeof(FieldDescription)) {
    return false;
  }
  *fields = static_cast<FieldDescription*>(
      HeapAllocateZeroed(static_cast<std::size_t>(count) * sizeof(FieldDescription)));
  return *fields != nullptr;
}

std::int32_t ReadNumber(ProgramOutputReader& reader, int maxLength) noexcept {
  char text[kNumberMax + 1] = "";
  if (maxLength > kNumberMax) maxLength = kNumberMax;
  reader.ReadValue(text, maxLength);
  return ParseDecimal(text);
}

void ReadFieldRecord(ProgramOutputReader& reader, FieldDescription& field) noexcept {
  reader.ReadValue(field.name, kFieldNameMax);
  reader.ReadValue(field.text, kFieldTextMax);
  char type[2] = "";
  reader.ReadValue(type, 1);
  field.type = type[0];
  field.length = ReadNumber(reader, kNumberMax);
  field.offset = ReadNumber(reader, kNumberMax);
}

Result RunFieldListProgram(SapConnection& connection, const char* pieceA, const char* pieceB,
                           const char* pieceC, const char* kind, const char* name, int headerValues,
                           FieldListHeaderReader readHeader, void* context,
                           FieldDescription** fields, std::int32_t* fieldCount, char* errorText) {
  ITAB_H output = ItCreate("KvrObjectColumns", kOutputLineLength, 0, 0);
  if (output == ITAB_NULL) FormatRfcError(errorText, "Unable to create table field list");
  Result result = RunDictionaryProgram(connection, pieceA, pieceB, pieceC, &output, errorText);
  if (result == kOk) {
    ProgramOutputReader reader(output, 0);
    const int values = reader.CountValues();
    const std::int32_t count = FieldRecordCount(values, headerValues);
    FieldDescription* array = nullptr;
    if (count > static_cast<std::int32_t>(kMaxColumns)) {
      std::snprintf(errorText, kErrorTextSize, "Too many fields\nThe %s %s has %d fields.", kind,
                    name, static_cast<int>(count));
      result = kFailed;
    } else if (!AllocateFieldDescriptions(count, &array)) {
      result = kOutOfMemory;
    } else if (!ReadFieldRecords(reader, values, headerValues, readHeader, context, array, count,
                                 kind, name, errorText)) {
      HeapRelease(array);
      result = kFailed;
    } else {
      *fields = array;
      *fieldCount = count;
    }
  }
  if (output != ITAB_NULL) ItDelete(output);
  return result;
}

}  // namespace r3
