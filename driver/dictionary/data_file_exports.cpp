// The data-file exports: open, close, field and index information, and the
// table parameters the driver does not have.
#include "dictionary/data_file_info.h"
#include "dictionary/data_file_open.h"
#include "frame/export_guard.h"

using r3::R3Unused;

R3_EXPORT(SQLOpenDataFileIfRecognizedVer19)(r3::SapConnection* connection, R3Unused, char* name,
                                            R3Unused, R3Unused, std::uint16_t* recognised,
                                            r3::DataFileHandle** dataFile, char* errorText) {
  return r3::RunExportWithWaitCursor(
      [&]() -> std::int32_t { return r3::OpenDataFile(connection, name, recognised, dataFile, errorText); });
}

R3_EXPORT(SQLOpenDataFileAndIndexChoice)(r3::SapConnection* connection, R3Unused handedOn,
                                         char* name, std::uint16_t* indexValue, R3Unused,
                                         r3::DataFileHandle** dataFile, char* errorText) {
  const R3Unused index = indexValue != nullptr ? *indexValue : 0;
  std::int32_t none = 0;
  std::uint16_t recognised = 0;  // dropped: this export reports by its result only
  return SQLOpenDataFileIfRecognizedVer19(connection, handedOn, name, index,
                                          reinterpret_cast<R3Unused>(&none), &recognised,
                                          dataFile, errorText);
}

R3_EXPORT(SQLOpenDataAndIndexFileIfRecog)(r3::SapConnection*, R3Unused, char*, R3Unused,
                                          std::uint16_t* recognised, R3Unused,
                                          r3::DataFileHandle** dataFile, char*) {
  // A data file is never opened together with an index file.
  if (recognised != nullptr) *recognised = 0;
  if (dataFile != nullptr) *dataFile = nullptr;
  return r3::kOk;
}

R3_EXPORT(SQLCloseDataFile)(R3Unused, r3::DataFileHandle** dataFile, R3Unused) {
  r3::CloseDataFile(dataFile);
  return r3::kOk;
}

R3_EXPORT(SQLFetchDataFileInfo)(r3::DataFileHandle* dataFile, R3Unused, r3::DataFileInfo** info,
                                R3Unused) {
  return r3::RunExportWithWaitCursor([&]() -> std::int32_t {
    if (dataFile == nullptr || info == nullptr) return r3::kInvalidArgument;
    return r3::FetchDataFileInfo(*dataFile, info);
  });
}

R3_EXPORT(SQLFreeDataFileInfo)(r3::DataFileInfo** info, R3Unused) {
  return r3::RunExportWithWaitCursor([&]() -> std::int32_t {
    r3::FreeDataFileInfo(info);
    return r3::kOk;
  });
}

R3_EXPORT(SQLFetchDataFileIndexInfo)(R3Unused, r3::DataFileInfo* info, r3::IndexList** list,
                                     R3Unused) {
  return r3::RunExportWithWaitCursor([&]() -> std::int32_t {
    if (info == nullptr || list == nullptr) return r3::kInvalidArgument;
    return r3::FetchDataFileIndexInfo(*info, list);
  });
}

R3_EXPORT(SQLFreeDataFileIndexInfo)(r3::IndexList** list, R3Unused) {
  return r3::RunExportWithWaitCursor([&]() -> std::int32_t {
    r3::FreeDataFileIndexInfo(list);
    return r3::kOk;
  });
}

// The driver has no table parameters: nothing is written.
R3_EXPORT(SQLFetchTableParamInfo)(R3Unused, R3Unused, R3Unused) { return r3::kOk; }
R3_EXPORT(SQLPromptForTableParams)(R3Unused, R3Unused, R3Unused)
    R3_ALIAS_OF(SQLFetchTableParamInfo);

R3_EXPORT(SQLFreeTableParamInfo)(r3::TableParamInfo** info, R3Unused) {
  r3::FreeTableParamInfo(info);
  return r3::kOk;
}
