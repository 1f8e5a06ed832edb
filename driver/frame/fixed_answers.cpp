// The exports whose answers are fixed: the interface version and the
// capability questions, and the calls this driver does not support. None of
// them reads its last slot or touches any state. Names that share a body are
// aliases of one function. A null answer pointer gets kInvalidArgument
// instead of a write through it.
#include "frame/export_guard.h"

using r3::R3Unused;

R3_EXPORT(PhysSQLVersionNumber)(std::uint16_t* major, std::uint16_t* minor, R3Unused) {
  if (major == nullptr || minor == nullptr) return r3::kInvalidArgument;
  *major = 1;
  *minor = 52;
  return r3::kOk;
}

// The two 32-bit capability answers.
R3_EXPORT(SQLCanFetchDataFileIndexInfo)(std::uint32_t* answer, R3Unused) {
  if (answer == nullptr) return r3::kInvalidArgument;
  *answer = 1;
  return r3::kOk;
}

R3_EXPORT(SQLCanBuildIndex)(std::uint32_t* answer, R3Unused) {
  if (answer == nullptr) return r3::kInvalidArgument;
  *answer = 0;
  return r3::kOk;
}

// The 16-bit answer yes: one body under three names.
R3_EXPORT(SQLCanFetchDataFileInfo)(std::uint16_t* answer, R3Unused) {
  if (answer == nullptr) return r3::kInvalidArgument;
  *answer = 1;
  return r3::kOk;
}
R3_EXPORT(SQLCanReadRangeOfValues)(std::uint16_t*, R3Unused)
    R3_ALIAS_OF(SQLCanFetchDataFileInfo);
R3_EXPORT(SQLCanRecognizeDataFile)(std::uint16_t*, R3Unused)
    R3_ALIAS_OF(SQLCanFetchDataFileInfo);

// The 16-bit answer no: one body under two names.
R3_EXPORT(SQLCanFetchNRecurringRecords)(std::uint16_t* answer, R3Unused) {
  if (answer == nullptr) return r3::kInvalidArgument;
  *answer = 0;
  return r3::kOk;
}
R3_EXPORT(SQLCanReadSortedOrder)(std::uint16_t*, R3Unused)
    R3_ALIAS_OF(SQLCanFetchNRecurringRecords);

// No file or record locking: one body under two names.
R3_EXPORT(SQLCanUseFileLocking)(std::uint16_t* first, std::uint16_t* second, R3Unused) {
  if (first == nullptr || second == nullptr) return r3::kInvalidArgument;
  *first = 0;
  *second = 0;
  return r3::kOk;
}
R3_EXPORT(SQLCanUseRecordLocking)(std::uint16_t*, std::uint16_t*, R3Unused)
    R3_ALIAS_OF(SQLCanUseFileLocking);

R3_EXPORT(SQLServerCompatible)(std::uint16_t* first, std::uint16_t* second,
                               std::uint16_t* third, R3Unused) {
  if (first == nullptr || second == nullptr || third == nullptr) return r3::kInvalidArgument;
  *first = 1;
  *second = 1;
  *third = 0;
  return r3::kOk;
}

// Not supported, four slots, none read: one body under two names.
R3_EXPORT(SQLChooseSQLTable)(R3Unused, R3Unused, R3Unused, R3Unused) {
  return r3::kNotSupported;
}
R3_EXPORT(SQLLogOnSQLServerWithPrivateInfo)(R3Unused, R3Unused, R3Unused, R3Unused)
    R3_ALIAS_OF(SQLChooseSQLTable);

// Not supported, two slots, none read: one body under three names. The
// memo-field pair of the older interface has no use here either: only
// persistent memo fields are delivered.
R3_EXPORT(SQLFreeMemoField)(R3Unused, R3Unused) { return r3::kNotSupported; }
R3_EXPORT(SQLUseFileLocking)(R3Unused, R3Unused) R3_ALIAS_OF(SQLFreeMemoField);
R3_EXPORT(SQLUseRecordLocking)(R3Unused, R3Unused) R3_ALIAS_OF(SQLFreeMemoField);

R3_EXPORT(SQLFetchMemoField)(R3Unused, R3Unused, R3Unused) { return r3::kNotSupported; }

// The driver keeps no state that these would set up or tear down. Init shows
// the wait cursor and at once puts the previous one back.
R3_EXPORT(SQLInitPhysicalDatabase)(R3Unused) {
  r3::WaitCursor cursor;
  return r3::kOk;
}

R3_EXPORT(SQLTermPhysicalDatabase)(R3Unused) { return r3::kOk; }
