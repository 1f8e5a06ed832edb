#include "query/cluster_read_form.h"

#include <cstdio>
#include <new>

#include "interface/result_codes.h"
#include "model/cluster_info.h"
#include "model/query_state.h"
#include "model/record_placement.h"
#include "model/row_set.h"
#include "query/link_conditions.h"
#include "query/program_frame.h"
#include "query/query_names.h"
#include "query/read_forms.h"
#include "query/selection_conditions.h"
#include "remote/query_refusal.h"

namespace r3 {
namespace {

const char* PieceClass(const ClusterInfo& cluster) { return cluster.pieceClass; }
bool IsTablePiece(const ClusterInfo& cluster) { return cluster.pieceClass[0] == 'T'; }
bool IsFieldPiece(const ClusterInfo& cluster) { return cluster.pieceClass[0] == 'B'; }

// How field j of the cluster is named inside the form in the given mode.
void FieldReference(const ClusterInfo& cluster, const FieldDescription& field, int j, bool keyMode,
                    char* out, std::size_t size) {
  if (keyMode) {
    std::snprintf(out, size, "%d", j);
  } else if (IsFieldPiece(cluster)) {
    std::snprintf(out, size, "clustdata-field1");
  } else if (IsTablePiece(cluster)) {
    std::snprintf(out, size, "%s", field.name);
  } else {
    std::snprintf(out, size, "clustdata-%s", field.name);
  }
}

bool InMode(const ClusterInfo& cluster, int j, bool keyMode) {
  return keyMode ? j < cluster.keyCount : j >= cluster.keyCount;
}

// The cluster fields a link condition of the mode can name.
struct ClusterTarget {
  const ClusterInfo& cluster;
  const FieldDescription* own;
  bool keys;
};

bool ClusterTargetReference(const TableLink& link, int p, char* out, std::size_t size,
                            const void* context) {
  const ClusterTarget& target = *static_cast<const ClusterTarget*>(context);
  const int f = link.toFields[p];
  if (!InMode(target.cluster, f, target.keys)) return false;
  FieldReference(target.cluster, target.own[f], f, target.keys, out, size);
  return true;
}

void Check(Result result, char* errorText) {
  if (result == kOutOfMemory) throw std::bad_alloc();
  if (result != kOk) throw QueryRefused("%s", errorText != nullptr ? errorText : "");
}

// Key conditions and key links (keyMode), or data conditions and data links.
void CombinedConditions(int t, const QueryView& query, int keyMode, ProgramLines& where, char* errorText) {
  ProgramLines linkLines;
  Check(AppendClusterConditions(t, query, where, keyMode, errorText), errorText);
  Check(AppendClusterLinkConditions(t, query, linkLines, keyMode), errorText);
  if (!where.Empty() && !linkLines.Empty()) where.Append("AND");
  where.MoveFrom(linkLines);
}

// The area id inside a text literal.
void QuotedArea(const char* areaId, char* out, std::size_t size) {
  std::size_t n = 0;
  for (const char* c = areaId; *c != '\0' && n + 2 < size; ++c) {
    if (*c == '\'') out[n++] = '\'';
    out[n++] = *c;
  }
  out[n] = '\0';
}

// The form's declarations: temptab, the key list and the piece.
void WriteDeclarations(int t, const DataFileHandle& dataFile, ProgramLines& lines) {
  const ClusterInfo& cluster = *dataFile.cluster;
  const FieldDescription* own = dataFile.rowSet->Descriptions();
  char line[256];
  read_form::WriteFormHead(lines, t);
  std::snprintf(line, sizeof line, "data: SRTFD like %s-SRTFD.", cluster.dbName);
  lines.Append(line);
  lines.Append("statics: begin of clustkey occurs 0,");
  for (int k = 0; k < cluster.keyCount; ++k) {
    std::snprintf(line, sizeof line, "%d(%d) type %c,", k, static_cast<int>(own[k].length), own[k].type);
    lines.Append(line);
  }
  lines.Append("end of clustkey.");
  lines.Append("statics firstrun type i value 1.");
  lines.Append("data: begin of clustdata");
  lines.Append(IsTablePiece(cluster) ? " occurs 0." : PieceClass(cluster)[0] == 'S' ? "." : ",");
  if (IsFieldPiece(cluster)) {
    if (cluster.refTable[0] != '\0') {
      // Two names of up to 30 characters: broken at a blank when they do
      // not fit in one source line.
      std::snprintf(line, sizeof line, " field1 like %s-%s,", cluster.refTable, cluster.refField);
      lines.AppendBroken(line);
    } else {
      const FieldDescription& d = own[cluster.keyCount];
      if (d.type == '$') {
        std::snprintf(line, sizeof line, "field1(%d) type P,", static_cast<int>(d.length));
      } else {
        std::snprintf(line, sizeof line, "field1(%d) type %c,", static_cast<int>(d.length), d.type);
      }
      lines.Append(line);
    }
    lines.Append("end of clustdata.");
  } else {
    std::snprintf(line, sizeof line, " include structure %s.", cluster.refTable);
    lines.Append(line);
    lines.Append("data: end of clustdata.");
  }
}

// Once per run: every key of the cluster's area into clustkey.
void WriteKeyList(int t, const ClusterInfo& cluster, ProgramLines& lines) {
  char line[256];
  if (t == 0) lines.Append("clear content.");
  lines.Append("if firstrun = 1. firstrun = 0.");
  std::snprintf(line, sizeof line, "SELECT DISTINCT SRTFD from %s into SRTFD", cluster.dbName);
  lines.Append(line);
  char area[8];
  QuotedArea(cluster.areaId, area, sizeof area);
  std::snprintf(line, sizeof line, "WHERE RELID EQ '%s'.", area);
  lines.Append(line);
  lines.Append("  append SRTFD to clustkey.");
  lines.Append("endselect.");
  lines.Append("endif.");
}

// The loop over temptab that hands each row on, and the row of a left
// outer link without matches.
void WriteRowLoop(int t, int tableCount, bool leftOuter, ProgramLines& lines) {
  char line[256];
  lines.Append("loop at temptab.");
  std::snprintf(line, sizeof line, "content-%d = temptab.", t);
  lines.Append(line);
  read_form::WritePerformNext(lines, t, tableCount);
  lines.Append("endloop.");
  if (leftOuter) {
    lines.Append("if recordsfound eq 0.");
    std::snprintf(line, sizeof line, "clear content-%d.", t);
    lines.Append(line);
    read_form::WritePerformNext(lines, t, tableCount);
    lines.Append("endif.");
  }
}

void WriteClusterForm(int t, const QueryView& query, ProgramLines& lines, char* errorText) {
  DataFileHandle& dataFile = *query.dataFiles[t];
  const ClusterInfo& cluster = *dataFile.cluster;
  char line[256];
  WriteDeclarations(t, dataFile, lines);
  WriteKeyList(t, cluster, lines);
  link_writer::WriteLinkFieldBlock(t, query, lines);
  lines.Append("if requery eq 1.");
  lines.Append("refresh temptab.");
  lines.Append("loop at clustkey");
  ProgramLines keyWhere;
  CombinedConditions(t, query, 1, keyWhere, errorText);
  if (!keyWhere.Empty()) {
    lines.Append("WHERE (");
    lines.MoveFrom(keyWhere);
    lines.Append(") .");
  } else {
    lines.Append(".");
  }
  // IMPORT leaves its target alone when the cluster lacks the piece: start
  // from initial values so that no key gets another key's data.
  lines.Append(IsTablePiece(cluster) ? "refresh clustdata." : "clear clustdata.");
  lines.Append("IMPORT");
  lines.Append(cluster.pieceName);
  lines.Append("TO CLUSTDATA");
  std::snprintf(line, sizeof line, "FROM DATABASE %s(%s)", cluster.dbName, cluster.areaId);
  lines.Append(line);
  lines.Append("ID CLUSTKEY.");
  // A key without a cluster gives no record.
  lines.Append("if sy-subrc <> 0. continue. endif.");
  if (IsTablePiece(cluster)) lines.Append("loop at clustdata");
  ProgramLines dataWhere;
  CombinedConditions(t, query, 0, dataWhere, errorText);
  if (!dataWhere.Empty()) {
    if (IsTablePiece(cluster)) {
      lines.Append("where");
      lines.MoveFrom(dataWhere);
      lines.Append(".");
    } else {
      lines.Append("if not (");
      lines.MoveFrom(dataWhere);
      lines.Append(") . continue. endif.");
    }
  }
  lines.Append(".");
  Check(BuildClusterColumns(dataFile, *query.infos[t], lines, errorText), errorText);
  lines.Append("append temptab.");
  if (IsTablePiece(cluster)) lines.Append("endloop.");
  lines.Append("endloop.");
  lines.Append("describe table temptab lines recordsfound.");
  lines.Append("endif.");
  WriteRowLoop(t, query.TableCount(), link_writer::HasLeftOuterLinkInto(query, t), lines);
  lines.Append("endform.");
}

// The line that fills position `position` of temptab from field j.
void WriteAssignment(ProgramLines& lines, const ClusterInfo& cluster, const FieldDescription& field,
                     const FieldInfo& info, int j, int position) {
  char line[256];
  char source[128];
  if (j < cluster.keyCount) {
    std::snprintf(source, sizeof source, "clustkey-%d", j);
  } else if (IsFieldPiece(cluster)) {
    std::snprintf(source, sizeof source, "clustdata-field1");
  } else {
    std::snprintf(source, sizeof source, "clustdata-%s", field.name);
  }
  if (j >= cluster.keyCount && IsLongField(info)) {
    // The length component the frame gives a long cluster field.
    std::snprintf(line, sizeof line, "temptab-%da = strlen( %s ).", position, source);
    lines.Append(line);
  }
  std::snprintf(line, sizeof line, "temptab-%d = %s.", position, source);
  lines.Append(line);
}

}  // namespace

Result BuildClusterForm(int t, const QueryView& query, ProgramLines& formLines, char* errorText) noexcept {
  try {
    WriteClusterForm(t, query, formLines, errorText);
    return kOk;
  } catch (...) {
    return GeneratorFailureCode(errorText);
  }
}

Result AppendClusterConditions(int t, const QueryView& query, ProgramLines& lines, int keyMode,
                               char* errorText) noexcept {
  try {
    const DataFileHandle& dataFile = *query.dataFiles[t];
    const ClusterInfo& cluster = *dataFile.cluster;
    const RowSet& own = *dataFile.rowSet;
    bool notFirst = false;
    for (const SelectionCondition* condition : query.conditions) {
      if (condition == nullptr) continue;
      if (FindTableByName(query, condition->tableName) != t) continue;
      int j = -1;
      for (std::uint32_t d = 0; d < own.DescriptionCount() && j < 0; ++d) {
        if (EqualsIgnoringCase(own.Descriptions()[d].name, condition->fieldName)) j = static_cast<int>(d);
      }
      if (j < 0) {
        throw QueryRefused("The record selection names the field %.40s, which %.40s does not have.",
                           condition->fieldName != nullptr ? condition->fieldName : "(none)",
                           dataFile.name);
      }
      if (!InMode(cluster, j, keyMode != 0)) continue;
      const FieldDescription& field = own.Descriptions()[j];
      char reference[120];
      FieldReference(cluster, field, j, keyMode != 0, reference, sizeof reference);
      condition_writer::WriteCondition(*condition, {reference, field.type},
                                       condition_writer::PatternStyle::Compare, lines, notFirst);
    }
    return kOk;
  } catch (...) {
    return GeneratorFailureCode(errorText);
  }
}

Result AppendClusterLinkConditions(int t, const QueryView& query, ProgramLines& lines, int keyMode) noexcept {
  try {
    const DataFileHandle& dataFile = *query.dataFiles[t];
    const ClusterInfo& cluster = *dataFile.cluster;
    const FieldDescription* own = dataFile.rowSet->Descriptions();
    const bool keys = keyMode != 0;
    char reference[120];
    char line[256];
    if (!query.runNow) {
      int f = dataFile.linkField;
      if (f < 0 || static_cast<std::uint32_t>(f) >= dataFile.rowSet->DescriptionCount()) return kOk;
      if (!InMode(cluster, f, keys)) return kOk;
      FieldReference(cluster, own[f], f, keys, reference, sizeof reference);
      std::snprintf(line, sizeof line, "%s = ", reference);
      lines.Append(line);
      lines.Append(kLookupPlaceholder);
      return kOk;
    }
    const ClusterTarget target{cluster, own, keys};
    link_writer::WriteLinkPairs(t, query, ClusterTargetReference, &target, lines);
    return kOk;
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }
}

Result BuildClusterColumns(DataFileHandle& dataFile, const DataFileInfo& info,
                           ProgramLines& formLines, char* errorText) noexcept {
  try {
    QueryState& state = *dataFile.queryState;
    const ClusterInfo& cluster = *dataFile.cluster;
    const FieldDescription* own = dataFile.rowSet->Descriptions();
    RecordLayout& layout = read_form::ReplaceRecordLayout(dataFile, info);
    if (DeliversNoField(info)) {
      // temptab keeps the one field that the frame gives content-<t>.
      const int j = ReadOnlyField(dataFile, info);
      if (j < 0) {
        if (errorText != nullptr) {
          std::snprintf(errorText, kErrorTextSize, "The query reads no field of %.40s, and it has none to read.",
                        dataFile.name);
        }
        return kFailed;
      }
      read_form::RegisterReadOnlyColumn(state, dataFile, j);
      WriteAssignment(formLines, cluster, own[j], info.fields[j], j, 0);
      return kOk;
    }
    int k = 0;
    for (int j = 0; j < info.fieldCount; ++j) {
      if (info.fields[j].usedInRecord1 == 0) continue;
      read_form::RegisterColumn(state, dataFile, info, layout, 1, k, j);
      WriteAssignment(formLines, cluster, own[j], info.fields[j], j, k);
      ++k;
    }
    int m = 0;
    for (int j = 0; j < info.fieldCount; ++j) {
      if (info.fields[j].usedInRecord2 == 0) continue;
      WriteAssignment(formLines, cluster, own[j], info.fields[j], j, k + m);
      read_form::RegisterColumn(state, dataFile, info, layout, 2, m, j);
      ++m;
    }
    return kOk;
  } catch (...) {
    return GeneratorFailureCode(errorText);
  }
}

}  // namespace r3
