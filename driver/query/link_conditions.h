// The links between the data files of a query as the read forms write them:
// the link-field block that decides whether a linked form selects again, and
// the conditions that tie a data file's rows to the current rows of the data
// files before it (or, for a query kept for lookups, the lookup placeholder).
#pragma once

#include "interface/data_file_records.h"
#include "interface/query_records.h"
#include "interface/result_codes.h"
#include "model/data_file_handle.h"
#include "query/query_view.h"
#include "remote/program_lines.h"

namespace r3 {

// The line a query kept for lookups holds in place of its lookup value.
inline constexpr const char kLookupPlaceholder[] = "***VALFLAG\tVALFLAG***";

// Writes the link conditions of table data file t of the query into lines:
// for each pair of each link into t, "<field> <operator> content-<s>-<q>",
// joined by "AND"; a pair on the client field of a table with a client is
// left out. For a query kept for lookups it writes "<linkField> = " and the
// lookup placeholder instead. Returns kOk, or kOutOfMemory.
[[nodiscard]] Result AppendLinkConditions(int t, const QueryView& query, ProgramLines& lines) noexcept;

namespace link_writer {

// The comparison operator of a join type, written from the target's side.
const char* JoinOperator(std::uint16_t joinType) noexcept;

// True when pair p of the link is on the client field of a target table
// with a client: it ties nothing, the program reads the logon client only.
bool IsClientPair(const TableLink& link, int p, const DataFileHandle* target) noexcept;

// True when link points into data file t of the query.
bool LinksInto(const TableLink& link, const QueryView& query, int t) noexcept;

// True when some link of the query into t is a left outer link.
bool HasLeftOuterLinkInto(const QueryView& query, int t) noexcept;

// Writes the linkFields/lastLink block of data file t when links point into
// it; the first call of the form always selects. Throws std::bad_alloc.
void WriteLinkFieldBlock(int t, const QueryView& query, ProgramLines& lines);

// "content-<s>-<q>": the source field of pair p of link in the record
// structure.
void SourceReference(const TableLink& link, int p, const QueryView& query, char* out, std::size_t size);

// Writes into out (size bytes) how the target data file names the field of
// pair p of link; false leaves the pair out.
using TargetReference = bool (*)(const TableLink& link, int p, char* out, std::size_t size,
                                 const void* context);

// Writes "<target> <operator> <source>" for every pair of every link into
// data file t that target does not leave out, joined by lines "AND".
// Throws std::bad_alloc.
void WriteLinkPairs(int t, const QueryView& query, TargetReference target, const void* context,
                    ProgramLines& lines);

}  // namespace link_writer

}  // namespace r3
