// The second half of a query program: one read form get_<t> per data file,
// nested in query order, and the query's output description that goes with
// it (the query row's columns, each data file's RecordLayout, the memo
// stores of memo columns).
#pragma once

#include <cstdint>

#include "interface/data_file_records.h"
#include "interface/query_records.h"
#include "interface/result_codes.h"
#include "model/data_file_handle.h"
#include "query/query_view.h"
#include "remote/program_lines.h"

namespace r3 {

struct QueryState;
struct RecordLayout;

// Writes every read form of the query into formLines (clusters through
// BuildClusterForm) and registers the query's columns in the QueryState of
// the first data file. Returns kOk, kFailed when the query is refused
// (errorText says why) or kOutOfMemory.
[[nodiscard]] Result BuildReadForms(const QueryView& query, ProgramLines& formLines,
                                    char* errorText) noexcept;

// The columns of the query row: the fields delivered in record 1 plus those
// delivered in record 2, over all data files (a field delivered in both
// counts twice), and one for each data file that delivers no field.
int CountQueryColumns(const QueryView& query) noexcept;

// Fields of info delivered in record 1 (record 1) or record 2 (record 2).
std::uint16_t CountDelivered(const DataFileInfo& info, int record) noexcept;

// Whether the data file of info delivers no field: it only restricts the
// rows or multiplies them. Its part of content still needs a component, for
// a structure without components is no valid ABAP: it gets ReadOnlyField,
// as a column of the query row that no record buffer receives.
bool DeliversNoField(const DataFileInfo& info) noexcept;

// The field such a data file reads: its first field that is not long, so
// that it needs no length field and no memo store; -1 when it has none.
int ReadOnlyField(const DataFileHandle& dataFile, const DataFileInfo& info) noexcept;

namespace read_form {

// Registers field j of the data file as the next query column: copies its
// description into the query row set, fills entry `entry` of the layout's
// list for the record, and for record 1 makes a memo store when the field
// is a memo. Throws std::bad_alloc.
void RegisterColumn(QueryState& state, const DataFileHandle& dataFile, const DataFileInfo& info,
                    RecordLayout& layout, int record, int entry, int j);

// Registers field j of the data file as the next query column without a
// place in any record buffer: the read-only field of a data file that
// delivers no field. Throws nothing.
void RegisterReadOnlyColumn(QueryState& state, const DataFileHandle& dataFile, int j) noexcept;

// Makes the data file's RecordLayout for the fields it delivers, replacing
// the one it had. Throws std::bad_alloc.
RecordLayout& ReplaceRecordLayout(DataFileHandle& dataFile, const DataFileInfo& info);

// The first lines of read form get_<t>: its name, its table temptab of
// content-<t> and the counters every read form keeps.
void WriteFormHead(ProgramLines& lines, int t);

// "perform processstruct ..." for the last data file, else the perform of
// the next data file's form.
void WritePerformNext(ProgramLines& lines, int t, int tableCount);

}  // namespace read_form

}  // namespace r3
