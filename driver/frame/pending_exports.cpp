// Exports whose subsystems have not landed yet. Each keeps its exact
// signature and answers kNotSupported; remove an export from here when its
// subsystem defines it, so that every name stays defined exactly once.
#include "frame/export_guard.h"

using r3::R3Unused;

// ---- dictionary/: table lists, open and close, data-file information -----

R3_EXPORT(SQLFetchTableNameListVer19)(r3::SapConnection*, R3Unused, char**, std::uint16_t*,
                                      std::int32_t, std::int32_t*, r3::TableListOptions*,
                                      char*) {
  return r3::kNotSupported;
}
R3_EXPORT(SQLFetchTableNameListExtPrompt)(r3::SapConnection*, R3Unused, char**,
                                          std::uint16_t*, std::int32_t, std::int32_t*,
                                          R3Unused, R3Unused) {
  return r3::kNotSupported;
}
R3_EXPORT(SQLFreeTableNameList)(char**, std::int32_t, char*) { return r3::kNotSupported; }
R3_EXPORT(SQLOpenDataFileIfRecognizedVer19)(r3::SapConnection*, R3Unused, char*, R3Unused,
                                            R3Unused, std::uint16_t*, r3::DataFileHandle**,
                                            char*) {
  return r3::kNotSupported;
}
R3_EXPORT(SQLOpenDataFileAndIndexChoice)(r3::SapConnection*, R3Unused, char*, std::uint16_t*,
                                         R3Unused, r3::DataFileHandle**, char*) {
  return r3::kNotSupported;
}
R3_EXPORT(SQLOpenDataAndIndexFileIfRecog)(r3::SapConnection*, R3Unused, char*, R3Unused,
                                          std::uint16_t*, R3Unused, r3::DataFileHandle**,
                                          char*) {
  return r3::kNotSupported;
}
R3_EXPORT(SQLCloseDataFile)(R3Unused, r3::DataFileHandle**, R3Unused) {
  return r3::kNotSupported;
}
R3_EXPORT(SQLFetchDataFileInfo)(r3::DataFileHandle*, R3Unused, r3::DataFileInfo**, R3Unused) {
  return r3::kNotSupported;
}
R3_EXPORT(SQLFreeDataFileInfo)(r3::DataFileInfo**, R3Unused) { return r3::kNotSupported; }
R3_EXPORT(SQLFetchDataFileIndexInfo)(R3Unused, r3::DataFileInfo*, r3::IndexList**, R3Unused) {
  return r3::kNotSupported;
}
R3_EXPORT(SQLFreeDataFileIndexInfo)(r3::IndexList**, R3Unused) { return r3::kNotSupported; }
// Shared body E.
R3_EXPORT(SQLFetchTableParamInfo)(R3Unused, R3Unused, R3Unused) { return r3::kNotSupported; }
R3_EXPORT(SQLPromptForTableParams)(R3Unused, R3Unused, R3Unused)
    R3_ALIAS_OF(SQLFetchTableParamInfo, 12);
R3_EXPORT(SQLFreeTableParamInfo)(r3::TableParamInfo**, R3Unused) { return r3::kNotSupported; }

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
