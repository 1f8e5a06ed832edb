#include "query/read_forms.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "interface/value_type.h"
#include "model/memo_store.h"
#include "model/query_state.h"
#include "model/record_placement.h"
#include "model/row_buffer.h"
#include "model/row_set.h"
#include "query/cluster_read_form.h"
#include "query/link_conditions.h"
#include "query/program_frame.h"
#include "query/selection_conditions.h"
#include "remote/query_refusal.h"

namespace r3 {

std::uint16_t CountDelivered(const DataFileInfo& info, int record) noexcept {
  std::uint16_t count = 0;
  for (int j = 0; j < info.fieldCount; ++j) {
    if ((record == 1 ? info.fields[j].usedInRecord1 : info.fields[j].usedInRecord2) != 0) ++count;
  }
  return count;
}

int CountQueryColumns(const QueryView& query) noexcept {
  int n = 0;
  for (const DataFileInfo* info : query.infos) {
    n += DeliversNoField(*info) ? 1 : CountDelivered(*info, 1) + CountDelivered(*info, 2);
  }
  return n;
}

bool DeliversNoField(const DataFileInfo& info) noexcept {
  return CountDelivered(info, 1) == 0 && CountDelivered(info, 2) == 0;
}

int ReadOnlyField(const DataFileHandle& dataFile, const DataFileInfo& info) noexcept {
  const RowSet& own = *dataFile.rowSet;
  for (int j = 0; j < info.fieldCount && static_cast<std::uint32_t>(j) < own.DescriptionCount(); ++j) {
    if (!IsLongField(info.fields[j]) && own.Descriptions()[j].length <= kLongestShortValue) return j;
  }
  return -1;
}

namespace read_form {

RecordLayout& ReplaceRecordLayout(DataFileHandle& dataFile, const DataFileInfo& info) {
  // Sized from the flags that are set, whatever the counts say.
  RecordLayout* layout = MakeRecordLayout(CountDelivered(info, 1), CountDelivered(info, 2));
  if (layout == nullptr) throw std::bad_alloc();
  HeapDelete(dataFile.recordLayout);
  dataFile.recordLayout = layout;
  return *layout;
}

void RegisterColumn(QueryState& state, const DataFileHandle& dataFile, const DataFileInfo& info,
                    RecordLayout& layout, int record, int entry, int j) {
  const std::uint16_t c = state.columnCount;
  const FieldInfo& field = info.fields[j];
  state.rowSet->Descriptions()[c] = dataFile.rowSet->Descriptions()[j];
  FieldPlacement& placement = record == 1 ? layout.list1[entry] : layout.list2[entry];
  placement.column = c;
  placement.fieldNumber = static_cast<std::uint16_t>(j + 1);
  placement.offset = record == 1 ? field.offsetInRecord1 : field.offsetInRecord2;
  placement.size = record == 1 ? field.valueSize : static_cast<std::uint16_t>(field.displayLength + 1);
  placement.valueType = field.valueType;
  placement.altType = field.altType;
  if (record == 1 && IsMemoValueType(field.valueType)) {
    MemoStore* store = HeapNew<MemoStore>();
    if (store == nullptr) throw std::bad_alloc();
    // A store without its file would hand out every long text of the
    // column as empty: the query is refused before anything is sent.
    if (!store->HasFile()) {
      const bool outOfMemory = store->OutOfMemory();
      const QueryRefused refusal("%s", store->Failure());
      HeapDelete(store);
      if (outOfMemory) throw std::bad_alloc();
      throw refusal;
    }
    state.memoStores[c] = store;
  }
  state.columnCount = static_cast<std::uint16_t>(c + 1);
}

void RegisterReadOnlyColumn(QueryState& state, const DataFileHandle& dataFile, int j) noexcept {
  const std::uint16_t c = state.columnCount;
  state.rowSet->Descriptions()[c] = dataFile.rowSet->Descriptions()[j];
  state.columnCount = static_cast<std::uint16_t>(c + 1);
}

void WritePerformNext(ProgramLines& lines, int t, int tableCount) {
  if (t == tableCount - 1) {
    lines.Append("perform processstruct tables datatab using content.");
    return;
  }
  char line[64];
  std::snprintf(line, sizeof line, "perform get_%d tables datatab.", t + 1);
  lines.Append(line);
}

void WriteFormHead(ProgramLines& lines, int t) {
  char line[256];
  std::snprintf(line, sizeof line, "form get_%d tables datatab structure zqdtab1024.", t);
  lines.Append(line);
  std::snprintf(line, sizeof line, "statics: temptab like content-%d occurs 0 with header line.", t);
  lines.Append(line);
  lines.Append("data requery type i value 1.");
  lines.Append("statics recordsfound type i value 0.");
}

}  // namespace read_form

namespace {

// Throws the result of a condition or link writer that did not succeed.
void Check(Result result, char* errorText) {
  if (result == kOutOfMemory) throw std::bad_alloc();
  if (result != kOk) throw QueryRefused("%s", errorText != nullptr ? errorText : "");
}

void WriteSelectList(QueryState& state, DataFileHandle& dataFile, const DataFileInfo& info,
                     ProgramLines& lines) {
  RecordLayout& layout = read_form::ReplaceRecordLayout(dataFile, info);
  const FieldDescription* own = dataFile.rowSet->Descriptions();
  if (DeliversNoField(info)) {
    const int j = ReadOnlyField(dataFile, info);
    if (j < 0) throw QueryRefused("The query reads no field of %.40s, and it has none to read.", dataFile.name);
    read_form::RegisterReadOnlyColumn(state, dataFile, j);
    lines.Append(own[j].name);
    return;
  }
  for (int record = 1; record <= 2; ++record) {
    int entry = 0;
    for (int j = 0; j < info.fieldCount; ++j) {
      const FieldInfo& field = info.fields[j];
      if ((record == 1 ? field.usedInRecord1 : field.usedInRecord2) == 0) continue;
      read_form::RegisterColumn(state, dataFile, info, layout, record, entry++, j);
      if (IsLongField(field)) lines.Append(own[j - 1].name);
      lines.Append(own[j].name);
    }
  }
}

void WriteTableForm(int t, const QueryView& query, ProgramLines& lines, char* errorText) {
  DataFileHandle& dataFile = *query.dataFiles[t];
  QueryState& state = *query.dataFiles[0]->queryState;
  char line[256];
  read_form::WriteFormHead(lines, t);
  if (t == 0) lines.Append("clear content.");
  link_writer::WriteLinkFieldBlock(t, query, lines);
  lines.Append("if requery eq 1.");
  lines.Append("select");
  WriteSelectList(state, dataFile, *query.infos[t], lines);
  std::snprintf(line, sizeof line, "from %s", dataFile.name);
  lines.Append(line);
  lines.Append("into table temptab");
  ProgramLines where;
  ProgramLines linkLines;
  Check(AppendSelectionConditions(t, query, where, errorText), errorText);
  Check(AppendLinkConditions(t, query, linkLines), errorText);
  if (!where.Empty() && !linkLines.Empty()) where.Append("AND");
  where.MoveFrom(linkLines);
  if (!where.Empty()) {
    lines.Append("where");
    lines.MoveFrom(where);
  }
  lines.Append(".");
  lines.Append("if sy-subrc eq 0.");
  lines.Append("recordsfound = 1.");
  lines.Append("else.");
  lines.Append("recordsfound = 0.");
  lines.Append("endif.");
  lines.Append("endif.");
  if (link_writer::HasLeftOuterLinkInto(query, t)) {
    lines.Append("if recordsfound eq 0.");
    std::snprintf(line, sizeof line, "clear content-%d.", t);
    lines.Append(line);
    read_form::WritePerformNext(lines, t, query.TableCount());
    lines.Append("exit.");
    lines.Append("endif.");
  }
  lines.Append("loop at temptab.");
  std::snprintf(line, sizeof line, "content-%d = temptab.", t);
  lines.Append(line);
  read_form::WritePerformNext(lines, t, query.TableCount());
  lines.Append("endloop.");
  lines.Append("endform.");
}

}  // namespace

Result BuildReadForms(const QueryView& query, ProgramLines& formLines, char* errorText) noexcept {
  try {
    QueryState& state = *query.dataFiles[0]->queryState;
    const int n = CountQueryColumns(query);
    // The query row's descriptions: the row set owns them from here on.
    auto* descriptions = static_cast<FieldDescription*>(
        HeapAllocateZeroed(sizeof(FieldDescription) * static_cast<std::size_t>(n > 0 ? n : 1)));
    if (descriptions == nullptr) return kOutOfMemory;
    state.rowSet->AdoptDescriptions(descriptions, static_cast<std::uint32_t>(n));
    auto* stores = static_cast<MemoStore**>(
        HeapAllocateZeroed(sizeof(MemoStore*) * static_cast<std::size_t>(n > 0 ? n : 1)));
    if (stores == nullptr) return kOutOfMemory;
    for (std::uint32_t i = 0; i < state.memoSlotCount; ++i) HeapDelete(state.memoStores[i]);
    HeapRelease(state.memoStores);
    state.memoStores = stores;
    state.memoSlotCount = static_cast<std::uint16_t>(n);
    state.columnCount = 0;
    for (int t = 0; t < query.TableCount(); ++t) {
      DataFileHandle& dataFile = *query.dataFiles[t];
      dataFile.firstOfQuery = t == 0 ? 1 : 0;
      dataFile.lastOfQuery = t == query.TableCount() - 1 ? 1 : 0;
      if (dataFile.tableClass == kDataCluster) {
        const Result result = BuildClusterForm(t, query, formLines, errorText);
        if (result != kOk) return result;
        continue;
      }
      WriteTableForm(t, query, formLines, errorText);
    }
    return kOk;
  } catch (...) {
    return GeneratorFailureCode(errorText);
  }
}

}  // namespace r3
