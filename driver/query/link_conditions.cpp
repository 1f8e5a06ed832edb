#include "query/link_conditions.h"

#include <cstdio>
#include <new>

#include "model/record_placement.h"
#include "model/row_set.h"
#include "query/query_names.h"

namespace r3 {
namespace link_writer {

const char* JoinOperator(std::uint16_t joinType) noexcept {
  switch (joinType) {
    case kGreaterJoin: return "<";
    case kLessJoin: return ">";
    case kGreaterOrEqualJoin: return "<=";
    case kLessOrEqualJoin: return ">=";
    case kNotEqualJoin: return "NE";
    default: return "=";  // kEqualJoin, kLeftOuterJoin, 5 and 6; the query check refuses the others
  }
}

bool IsClientPair(const TableLink& link, int p, const DataFileHandle* target) noexcept {
  return target->hasClient != 0 && link.toFields[p] == 0;
}

bool LinksInto(const TableLink& link, const QueryView& query, int t) noexcept {
  return FindTableOf(query, link.to) == t;
}

bool HasLeftOuterLinkInto(const QueryView& query, int t) noexcept {
  for (const TableLink* link : query.links) {
    if (link != nullptr && LinksInto(*link, query, t) && link->joinType == kLeftOuterJoin) return true;
  }
  return false;
}

void SourceReference(const TableLink& link, int p, const QueryView& query, char* out, std::size_t size) {
  int s = FindTableOf(query, link.from);
  int q = FindContentPosition(query.dataFiles[s]->recordLayout, link.fromFields[p]);
  std::snprintf(out, size, "content-%d-%d", s, q);
}

void WriteLinkFieldBlock(int t, const QueryView& query, ProgramLines& lines) {
  ProgramLines declarations;
  ProgramLines assignments;
  int k = 0;
  char line[256];
  char source[64];
  for (const TableLink* link : query.links) {
    if (link == nullptr || !LinksInto(*link, query, t)) continue;
    for (int p = 0; p < link->pairCount; ++p) {
      if (IsClientPair(*link, p, query.dataFiles[t])) continue;
      SourceReference(*link, p, query, source, sizeof source);
      std::snprintf(line, sizeof line, "%d like %s,", k, source);
      declarations.Append(line);
      std::snprintf(line, sizeof line, "linkFields-%d = %s.", k, source);
      assignments.Append(line);
      ++k;
    }
  }
  if (declarations.Empty()) return;
  lines.Append("data: begin of linkFields,");
  lines.MoveFrom(declarations);
  lines.Append("end of linkFields.");
  lines.Append("statics lastLink like linkFields.");
  // lastLink starts out initial, like link values that are initial: the
  // flag makes the first call select whatever the values are.
  lines.Append("statics linksread type i value 0.");
  lines.MoveFrom(assignments);
  lines.Append("if linkFields EQ lastLink and linksread eq 1.");
  lines.Append("requery = 0.");
  lines.Append("else.");
  lines.Append("lastLink = linkFields.");
  lines.Append("linksread = 1.");
  lines.Append("requery = 1.");
  lines.Append("endif.");
}

void WriteLinkPairs(int t, const QueryView& query, TargetReference target, const void* context,
                    ProgramLines& lines) {
  bool first = true;
  char reference[120];
  char source[64];
  char line[256];
  for (const TableLink* link : query.links) {
    if (link == nullptr || !LinksInto(*link, query, t)) continue;
    const char* op = JoinOperator(link->joinType);
    for (int p = 0; p < link->pairCount; ++p) {
      if (!target(*link, p, reference, sizeof reference, context)) continue;
      if (!first) lines.Append("AND");
      SourceReference(*link, p, query, source, sizeof source);
      std::snprintf(line, sizeof line, "%s %s %s", reference, op, source);
      lines.Append(line);
      first = false;
    }
  }
}

}  // namespace link_writer

namespace {

// A table names the target field by its own name; the client pair ties
// nothing.
bool TableTargetReference(const TableLink& link, int p, char* out, std::size_t size,
                          const void* context) {
  const DataFileHandle& dataFile = *static_cast<const DataFileHandle*>(context);
  if (link_writer::IsClientPair(link, p, &dataFile)) return false;
  std::snprintf(out, size, "%s", dataFile.rowSet->Descriptions()[link.toFields[p]].name);
  return true;
}

}  // namespace

Result AppendLinkConditions(int t, const QueryView& query, ProgramLines& lines) noexcept {
  try {
    const DataFileHandle& dataFile = *query.dataFiles[t];
    const FieldDescription* fields = dataFile.rowSet->Descriptions();
    char line[256];
    if (!query.runNow) {
      // The query intake has checked the lookup field; without one there is
      // nothing to write.
      if (dataFile.linkField < 0 ||
          static_cast<std::uint32_t>(dataFile.linkField) >= dataFile.rowSet->DescriptionCount()) {
        return kOk;
      }
      std::snprintf(line, sizeof line, "%s = ", fields[dataFile.linkField].name);
      lines.Append(line);
      lines.Append(kLookupPlaceholder);
      return kOk;
    }
    link_writer::WriteLinkPairs(t, query, TableTargetReference, &dataFile, lines);
    return kOk;
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }
}

}  // namespace r3
