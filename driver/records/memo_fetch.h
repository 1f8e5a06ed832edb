// Reading a long value back from the memo store its MemoRef names.
#pragma once

#include "interface/memo_ref.h"

namespace r3 {

struct DataFileHandle;

// Sets *text to a new heap text holding the value ref names in the data
// file's query, NUL-terminated, or to null when there is no such value (no
// query, no store for the column, a count of 0, a reference beyond the
// file). Answers 0; 2, with *text null, when the text cannot be allocated
// or the file does not give the value back (the export has no error text
// to say more); 7 for a null text pointer.
int FetchMemoText(const DataFileHandle* dataFile, const MemoRef* ref, char** text) noexcept;

}  // namespace r3
