// Turning the report engine's record selection into the lines of ABAP where
// conditions: for tables (a select's where clause) and, with the reference
// and pattern operators of the mode, for ABAP data clusters.
#pragma once

#include <cstdint>

#include "interface/data_file_records.h"
#include "interface/query_records.h"
#include "interface/result_codes.h"
#include "model/data_file_handle.h"
#include "query/query_view.h"
#include "remote/program_lines.h"

namespace r3 {

// Appends to lines the query's conditions on data file t (its index in the
// query), joined by "AND"; nothing when none belongs to t. A condition on
// the client field of a table with a client is left out. Returns kOk,
// kFailed when the query is refused (errorText says why: a field the data
// file does not have, a value that does not fit in one source line, a
// pattern on a field that is not a character field) or
// kOutOfMemory.
[[nodiscard]] Result AppendSelectionConditions(int t, const QueryView& query, ProgramLines& lines,
                                               char* errorText) noexcept;

namespace condition_writer {

// How one condition's field is written.
struct FieldTarget {
  const char* reference;  // the text that names the field in the program
  char sapType;           // its SAP type character; 0 when unknown
  std::int32_t length = 0;  // characters a character field holds; 0 when unknown
};

// The statement the condition stands in, which decides its pattern operators
// and how its values are read:
// - Select: a where clause of a select, " LIKE"/" NOT LIKE" with ESCAPE
//   where a pattern needs it; the database converts each value to its
//   column's type, so a text longer than its character field is refused
//   (it would be compared cut to the field's length).
// - PoolSelect: the same on a pool table, which allows no ESCAPE: a pattern
//   with a "%" or "_" that stands for itself is refused.
// - Compare: a comparison in the program (internal tables and fields),
//   "CP"/"NP"; a value compared with a numeric-text field is converted to a
//   number there, so one that is none is refused.
enum class PatternStyle { Select, PoolSelect, Compare };

// Writes one condition (ranges joined as the condition's include asks) into
// lines, preceded by "AND" when notFirst is set; a condition without a usable
// range writes nothing and leaves notFirst alone. Throws QueryRefused for a
// value that cannot be written or a pattern on a field that is not
// character-like (C, N, D, T or a string), std::bad_alloc when memory runs
// out.
void WriteCondition(const SelectionCondition& condition, const FieldTarget& target,
                    PatternStyle style, ProgramLines& lines, bool& notFirst);

// Appends a generated line, refusing one that would not fit in a source line.
void AppendLine(ProgramLines& lines, const char* text);

}  // namespace condition_writer

}  // namespace r3
