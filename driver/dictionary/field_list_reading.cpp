// Reading field records, shared by the table and cluster field lists.
#include "dictionary/field_list_reading.h"

#include <cstdio>
#include <limits>

#include "connection/option_text.h"
#include "connection/rfc_connection.h"
#include "frame/driver_heap.h"
#include "interface/exports.h"
#include "remote/program_output_reader.h"
#include "remote/program_runner.h"
#include "records/row_set.h"

namespace r3 {

namespace {
constexpr int kNumberMax = 16;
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

int RunFieldListProgram(SapConnection& connection, const char* pieceA, const char* pieceB,
                        const char* pieceC, const char* kind, const char* name, int headerValues,
                        FieldListHeaderReader readHeader, void* context,
                        FieldDescription** fields, std::int32_t* fieldCount, char* errorText) {
  ITAB_H output = ItCreate("KvrObjectColumns", kOutputLineLength, 0, 0);
  if (output == ITAB_NULL) FormatRfcError(errorText, "Unable to create table field list");
  int result = RunDictionaryProgram(connection, pieceA, pieceB, pieceC, &output, errorText);
  if (result == kOk) {
    ProgramOutputReader reader(output, 0);
    const std::int32_t count = FieldRecordCount(reader.CountValues(), headerValues);
    FieldDescription* array = nullptr;
    if (count > static_cast<std::int32_t>(kMaxColumns)) {
      std::snprintf(errorText, kErrorTextSize, "Too many fields\nThe %s %s has %d fields.", kind,
                    name, static_cast<int>(count));
      result = kFailed;
    } else if (!AllocateFieldDescriptions(count, &array)) {
      result = kOutOfMemory;
    } else {
      readHeader(reader, count, context);
      for (std::int32_t i = 0; i < count; ++i) ReadFieldRecord(reader, array[i]);
      *fields = array;
      *fieldCount = count;
    }
  }
  if (output != ITAB_NULL) ItDelete(output);
  return result;
}

}  // namespace r3
