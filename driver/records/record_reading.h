// Delivering the current record of one data file of a query into the
// report engine's two record buffers.
#pragma once

#include <cstdint>

#include "interface/result_codes.h"

namespace r3 {

struct DataFileHandle;

// The report engine's buffers of one read: record buffer 1 with one null
// flag per field of the data file's list 1, record buffer 2 (string forms)
// with one per field of list 2.
struct RecordBuffers {
  void* buffer1;
  std::uint16_t* nulls1;
  void* buffer2;
  std::uint16_t* nulls2;
};

// Delivers the data file's fields of the query's current row; a read on the
// query's first data file fetches the next row first, and only its last
// data file fills record buffer 2. *recordRead (may be null) is 1 when a
// record was delivered. Answers kOk (also at the end of the rows, with
// *recordRead 0), kInvalidArgument for an unusable handle or a column
// without a conversion, or kFailed with errorText (may be null) once a long
// value of the output could not be written to its memo file: then this and
// every later read of the output delivers nothing. Before the query has run
// nothing is written.
[[nodiscard]] Result ReadNextRecord(DataFileHandle* dataFile, const RecordBuffers& buffers,
                                    std::uint16_t* recordRead, std::uint32_t* reserved,
                                    char* errorText) noexcept;

// The number of records the data file's query returned; 1 for a data file
// whose query has not run.
std::uint32_t RecordsToRead(const DataFileHandle* dataFile) noexcept;

}  // namespace r3
