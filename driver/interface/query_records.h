// The report engine's query records: the record selection, the links between
// data files, the index choice for lookups, and the query text record. The
// report engine owns them, except the texts of SqlTextRecord, which the
// driver allocates and the query free export releases.
#pragma once

#include <cstdint>

#include "join_type.h"
#include "record_layout.h"

namespace r3 {

struct DataFileInfo;
struct IndexInfo;

#pragma pack(push, 1)

// One bound pair of a selection condition; a null bound is open. Each value
// points at a value in the report engine's form for the condition's type.
struct ValueRange {
  const void* low;
  std::int16_t lowInclusive;
  const void* high;
  std::int16_t highInclusive;
};

// One condition of the record selection; all conditions are joined by AND.
struct SelectionCondition {
  const char* tableName;      // matched case-insensitively against DataFileInfo::tableName
  const char* fieldName;      // SAP field name
  std::uint16_t valueType;    // type code of the range values
  std::uint16_t word10;       // not read
  std::int16_t include;       // nonzero: in one of the ranges; 0: in none of them
  std::uint16_t rangeCount;
  const ValueRange* ranges;   // rangeCount records
};

// A link between two data files over up to ten field pairs.
struct TableLink {
  DataFileInfo* from;
  DataFileInfo* to;
  std::uint16_t fromFields[10];  // zero-based field indexes in `from`
  std::uint16_t toFields[10];    // zero-based field indexes in `to`, pairwise
  std::uint16_t pairCount;       // at most 10
  std::uint16_t joinType;        // a JoinType (5 and 6 act as kEqualJoin)
};

// Which index of a data file a lookup query goes by.
struct IndexChoice {
  std::uint16_t indexCount;
  IndexInfo* indexes;          // indexCount index records
  std::uint16_t defaultIndex;  // used when useChosen is 0
  std::uint16_t useChosen;
  std::uint16_t chosenIndex;   // used when useChosen is above 0
};

// The query's text as the report engine shows it; every text is driver-owned
// and named after its offset.
struct SqlTextRecord {
  char* text0;
  char* text4;
  std::uint16_t word8;
  char* text10;
  char* text14;
  char* text18;
  char* text22;
  char* text26;
  char* text30;
};

#pragma pack(pop)

R3_CHECK_SIZE(ValueRange, 12);
R3_CHECK_OFFSET(ValueRange, lowInclusive, 4);
R3_CHECK_OFFSET(ValueRange, high, 6);
R3_CHECK_OFFSET(ValueRange, highInclusive, 10);

R3_CHECK_SIZE(SelectionCondition, 20);
R3_CHECK_OFFSET(SelectionCondition, fieldName, 4);
R3_CHECK_OFFSET(SelectionCondition, valueType, 8);
R3_CHECK_OFFSET(SelectionCondition, include, 12);
R3_CHECK_OFFSET(SelectionCondition, rangeCount, 14);
R3_CHECK_OFFSET(SelectionCondition, ranges, 16);

R3_CHECK_SIZE(TableLink, 52);
R3_CHECK_OFFSET(TableLink, to, 4);
R3_CHECK_OFFSET(TableLink, fromFields, 8);
R3_CHECK_OFFSET(TableLink, toFields, 28);
R3_CHECK_OFFSET(TableLink, pairCount, 48);
R3_CHECK_OFFSET(TableLink, joinType, 50);

R3_CHECK_SIZE(IndexChoice, 12);
R3_CHECK_OFFSET(IndexChoice, indexes, 2);
R3_CHECK_OFFSET(IndexChoice, defaultIndex, 6);
R3_CHECK_OFFSET(IndexChoice, useChosen, 8);
R3_CHECK_OFFSET(IndexChoice, chosenIndex, 10);

R3_CHECK_SIZE(SqlTextRecord, 34);
R3_CHECK_OFFSET(SqlTextRecord, word8, 8);
R3_CHECK_OFFSET(SqlTextRecord, text10, 10);
R3_CHECK_OFFSET(SqlTextRecord, text14, 14);
R3_CHECK_OFFSET(SqlTextRecord, text18, 18);
R3_CHECK_OFFSET(SqlTextRecord, text22, 22);
R3_CHECK_OFFSET(SqlTextRecord, text26, 26);
R3_CHECK_OFFSET(SqlTextRecord, text30, 30);

}  // namespace r3
