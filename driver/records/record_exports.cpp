// The record-reading exports.
#include "frame/export_guard.h"
#include "records/record_reading.h"

using r3::R3Unused;

R3_EXPORT(SQLReadNextRecurringRecord)(r3::SapConnection*, r3::DataFileHandle* dataFile, void* buffer1,
                                      std::uint16_t* nulls1, void* buffer2, std::uint16_t* nulls2,
                                      std::uint16_t* recordRead, std::uint32_t* reserved, char* errorText) {
  return r3::RunExport([&]() -> std::int32_t {
    return r3::ReadNextRecord(dataFile, {buffer1, nulls1, buffer2, nulls2}, recordRead, reserved, errorText);
  });
}

R3_EXPORT(SQLReadFlatRecord)(r3::SapConnection*, r3::DataFileHandle* dataFile, void* buffer1,
                             std::uint16_t* nulls1, void* buffer2, std::uint16_t* nulls2,
                             std::uint16_t* recordRead, char* errorText) {
  return r3::RunExport([&]() -> std::int32_t {
    std::uint32_t reserved = 0;
    return r3::ReadNextRecord(dataFile, {buffer1, nulls1, buffer2, nulls2}, recordRead, &reserved, errorText);
  });
}

R3_EXPORT(SQLNRecurringRecordsToRead)(r3::DataFileHandle* dataFile, std::uint32_t* count, R3Unused) {
  return r3::RunExport([&]() -> std::int32_t {
    if (count == nullptr) return r3::kInvalidArgument;
    *count = r3::RecordsToRead(dataFile);
    return r3::kOk;
  });
}

R3_EXPORT(SQLTermDataFileForReading)(R3Unused, R3Unused) { return r3::kOk; }
