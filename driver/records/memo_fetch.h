// Reading a long value back from the memo store its MemoRef names.
#pragma once

#include "interface/memo_ref.h"
#include "interface/result_codes.h"

namespace r3 {

struct DataFileHandle;

// Sets *text to a new heap text holding the value ref names in the data
// file's query, NUL-terminated, or to null when there is no such value (no
// query, no store for the column, a count of 0, a reference beyond the
// file). Answers kOk; kOutOfMemory, with *text null, when the text cannot
// be allocated or the file does not give the value back (the export has no
// error text to say more); kInvalidArgument for a null text pointer.
[[nodiscard]] Result FetchMemoText(const DataFileHandle* dataFile, const MemoRef* ref, char** text) noexcept;

}  // namespace r3
