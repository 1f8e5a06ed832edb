// The records through which the report engine learns an opened data file's
// fields. The driver hands them out; the report engine marks the fields a
// query uses and passes them back to the query export.
#pragma once

#include <cstdint>

#include "record_layout.h"

namespace r3 {

#pragma pack(push, 1)

// One field of a data file. Members named after their offset carry values the
// driver writes but whose meaning belongs to the report engine.
struct FieldInfo {
  char* name;                    // owned copy of the SAP field name
  std::uint16_t valueType;       // report-engine type code (11 string, 13 memo, ...)
  std::uint16_t valueSize;       // bytes of the value in record buffer 1
  std::uint32_t dword8;          // 0
  std::uint16_t word12;          // 0
  std::uint16_t word14;          // 1
  std::uint16_t altType;         // 11, the string form
  std::uint16_t displayOffset;   // sum of displayLength of the fields before
  std::uint16_t displayLength;   // room of the string form with its NUL: the SAP
                                 // length + 1, for a number its widest text + 1
  std::uint16_t word22;          // 0
  std::int16_t usedInRecord1;    // set by the report engine
  std::uint16_t offsetInRecord1; // set by the report engine
  std::int16_t usedInRecord2;    // set by the report engine
  std::uint16_t offsetInRecord2; // set by the report engine
  char* description;             // points into the data file's field description; not owned
};

// An opened data file as the report engine sees it.
struct DataFileInfo {
  std::uint16_t word0;              // 1
  char* tableName;                  // owned copy of the data file's name
  std::uint16_t word6;              // 0
  std::uint16_t fieldCount;
  FieldInfo* fields;                // fieldCount records, in field order; owned
  std::uint16_t record1Extra;       // set by the report engine
  std::uint16_t record1FieldCount;  // fields with usedInRecord1, set by the report engine
  std::uint16_t record2Extra;       // set by the report engine
  std::uint16_t record2FieldCount;  // fields with usedInRecord2, set by the report engine
};

#pragma pack(pop)

R3_CHECK_SIZE(FieldInfo, 36);
R3_CHECK_OFFSET(FieldInfo, valueType, 4);
R3_CHECK_OFFSET(FieldInfo, valueSize, 6);
R3_CHECK_OFFSET(FieldInfo, dword8, 8);
R3_CHECK_OFFSET(FieldInfo, word12, 12);
R3_CHECK_OFFSET(FieldInfo, word14, 14);
R3_CHECK_OFFSET(FieldInfo, altType, 16);
R3_CHECK_OFFSET(FieldInfo, displayOffset, 18);
R3_CHECK_OFFSET(FieldInfo, displayLength, 20);
R3_CHECK_OFFSET(FieldInfo, word22, 22);
R3_CHECK_OFFSET(FieldInfo, usedInRecord1, 24);
R3_CHECK_OFFSET(FieldInfo, offsetInRecord1, 26);
R3_CHECK_OFFSET(FieldInfo, usedInRecord2, 28);
R3_CHECK_OFFSET(FieldInfo, offsetInRecord2, 30);
R3_CHECK_OFFSET(FieldInfo, description, 32);

R3_CHECK_SIZE(DataFileInfo, 22);
R3_CHECK_OFFSET(DataFileInfo, tableName, 2);
R3_CHECK_OFFSET(DataFileInfo, word6, 6);
R3_CHECK_OFFSET(DataFileInfo, fieldCount, 8);
R3_CHECK_OFFSET(DataFileInfo, fields, 10);
R3_CHECK_OFFSET(DataFileInfo, record1Extra, 14);
R3_CHECK_OFFSET(DataFileInfo, record1FieldCount, 16);
R3_CHECK_OFFSET(DataFileInfo, record2Extra, 18);
R3_CHECK_OFFSET(DataFileInfo, record2FieldCount, 20);

}  // namespace r3
