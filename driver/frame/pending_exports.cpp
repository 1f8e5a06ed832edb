// Exports whose subsystems have not landed yet. Each keeps its exact
// signature and answers kNotSupported; remove an export from here when its
// subsystem defines it, so that every name stays defined exactly once.
#include "frame/export_guard.h"

using r3::R3Unused;

// ---- query/: the query export and its free ------------------------------

// Built in query/query_export.cpp.

// ---- records/: record reading, linked lookup, memo fields ----------------

R3_EXPORT(SQLReadNextRecurringRecord)(r3::SapConnection*, r3::DataFileHandle*, void*,
                                      std::uint16_t*, void*, std::uint16_t*, std::uint16_t*,
                                      std::uint32_t*, char*) {
  return r3::kNotSupported;
}
R3_EXPORT(SQLReadFlatRecord)(r3::SapConnection*, r3::DataFileHandle*, void*, std::uint16_t*,
                             void*, std::uint16_t*, std::uint16_t*, char*) {
  return r3::kNotSupported;
}
R3_EXPORT(SQLNRecurringRecordsToRead)(r3::DataFileHandle*, std::uint32_t*, R3Unused) {
  return r3::kNotSupported;
}
R3_EXPORT(SQLTermDataFileForReading)(R3Unused, R3Unused) { return r3::kNotSupported; }
R3_EXPORT(SQLLookupMatchingRecurringRecord)(r3::SapConnection*, r3::DataFileHandle*,
                                            const void*, R3Unused, std::int32_t, std::int32_t,
                                            void*, std::uint16_t*, void*, std::uint16_t*,
                                            std::uint16_t*, char*) {
  return r3::kNotSupported;
}
R3_EXPORT(SQLFetchPersistentMemoField)(r3::DataFileHandle*, r3::MemoRef*, char**, R3Unused) {
  return r3::kNotSupported;
}
R3_EXPORT(SQLFreePersistentMemoField)(R3Unused, char**, R3Unused) { return r3::kNotSupported; }
