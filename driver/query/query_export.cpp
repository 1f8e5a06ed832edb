// The query export: checks the query, gives its data files one shared
// QueryState, writes the program (frame, then one read form per data file)
// and either runs it and reads the record count, or keeps it on the first
// data file for lookups.
#include "query/query_export.h"

#include <new>

#include "frame/export_guard.h"
#include "interface/exports.h"
#include "model/cluster_info.h"
#include "model/query_state.h"
#include "model/row_set.h"
#include "query/output_count.h"
#include "query/program_frame.h"
#include "query/query_checks.h"
#include "query/read_forms.h"
#include "remote/program_lines.h"
#include "remote/program_output_reader.h"
#include "remote/program_runner.h"

namespace r3 {
namespace {

// Takes the data files away from whatever query they took part in.
void DetachAll(const QueryView& query) {
  for (DataFileHandle* dataFile : query.dataFiles) AttachQueryState(*dataFile, nullptr);
}

Result Generate(const QueryView& query, ProgramLines& mainLines, ProgramLines& formLines, char* errorText) {
  QueryState* state = HeapNew<QueryState>();
  if (state == nullptr) return kOutOfMemory;
  state->rowSet = HeapNew<RowSet>();
  if (state->rowSet == nullptr) {
    HeapDelete(state);
    return kOutOfMemory;
  }
  // From here the data files own the state: a data file that no longer
  // points to its old state releases it when nothing else does.
  for (DataFileHandle* dataFile : query.dataFiles) AttachQueryState(*dataFile, state);
  for (int t = 0; t < query.TableCount(); ++t) {
    DataFileHandle& dataFile = *query.dataFiles[t];
    const DataFileInfo& info = *query.infos[t];
    if (dataFile.rowSet->ColumnCount() == 0 &&
        dataFile.rowSet->LoadColumns(info.fields, info.fieldCount) != kOk) {
      return kOutOfMemory;
    }
    if (!query.runNow) dataFile.linkField = LookupField(*query.indexChoices[t]);
  }
  Result result = BuildProgramFrame(query, mainLines, errorText);
  if (result != kOk) return result;
  result = BuildReadForms(query, formLines, errorText);
  if (result != kOk) return result;
  if (state->rowSet->Prepare("") != kOk) return kOutOfMemory;
  state->rowSet->opened = 1;
  if (state->rowSet->BuildColumns() != kOk) return kOutOfMemory;
  return kOk;
}

}  // namespace

Result BuildAndRunQuery(SapConnection* connection, const QueryView& query, char* errorText) {
  if (CheckQuery(query, errorText) != kOk) return kFailed;
  if (query.runNow && connection == nullptr) return kInvalidArgument;
  ProgramLines mainLines;
  ProgramLines formLines;
  Result result = Generate(query, mainLines, formLines, errorText);
  if (result != kOk) {
    DetachAll(query);
    return result;
  }
  QueryState& state = *query.dataFiles[0]->queryState;
  if (query.runNow) {
    // The frame and the forms are the whole program: nothing follows the
    // runner's "." line.
    const ProgramLines noTail;
    result = RunQueryProgram(*connection, mainLines, formLines, noTail, &state.outputTable, errorText);
    if (result != kOk) return result;
    if (state.outputReader == nullptr && state.outputTable != ITAB_NULL) {
      state.outputReader = HeapNew<ProgramOutputReader>(state.outputTable, 0);
      if (state.outputReader == nullptr) {
        DetachAll(query);
        return kOutOfMemory;
      }
      return TakeRecordCount(state, errorText);
    }
    return kOk;
  }
  ProgramLines* saved = HeapNew<ProgramLines>();
  if (saved == nullptr) {
    DetachAll(query);
    return kOutOfMemory;
  }
  saved->MoveFrom(mainLines);
  saved->MoveFrom(formLines);
  HeapDelete(query.dataFiles[0]->savedProgram);
  query.dataFiles[0]->savedProgram = saved;
  return kOk;
}

Result FillQueryText(SqlTextRecord& sqlText) noexcept {
  sqlText = SqlTextRecord{};
  sqlText.text0 = HeapCopyText("Show SQL ");
  sqlText.text4 = HeapCopyText("Query");
  sqlText.word8 = 0;
  sqlText.text10 = HeapCopyText(" not ");
  sqlText.text14 = HeapCopyText("available.");
  sqlText.text18 = HeapCopyText("WHERE\r\n");
  sqlText.text22 = nullptr;
  sqlText.text26 = HeapCopyText("ORDER BY\r\n");
  sqlText.text30 = nullptr;
  if (sqlText.text0 == nullptr || sqlText.text4 == nullptr || sqlText.text10 == nullptr ||
      sqlText.text14 == nullptr || sqlText.text18 == nullptr || sqlText.text26 == nullptr) {
    FreeQueryText(sqlText);
    return kOutOfMemory;
  }
  return kOk;
}

void FreeQueryText(SqlTextRecord& sqlText) noexcept {
  // The record is packed: its members are used by name, never by address.
  HeapRelease(sqlText.text0);
  HeapRelease(sqlText.text4);
  HeapRelease(sqlText.text10);
  HeapRelease(sqlText.text14);
  HeapRelease(sqlText.text18);
  HeapRelease(sqlText.text22);
  HeapRelease(sqlText.text26);
  HeapRelease(sqlText.text30);
  sqlText.text0 = sqlText.text4 = sqlText.text10 = sqlText.text14 = nullptr;
  sqlText.text18 = sqlText.text22 = sqlText.text26 = sqlText.text30 = nullptr;
}

}  // namespace r3

R3_EXPORT(SQLBuildAndExecSQLQueryVer20)(r3::SapConnection* connection, r3::R3Unused,
                                        r3::DataFileHandle** dataFiles,
                                        r3::DataFileInfo** tableInfos, r3::R3Unused,
                                        r3::R3Unused, r3::R3Unused,
                                        r3::IndexChoice** indexChoices, std::int32_t tableCount,
                                        r3::SelectionCondition** conditions,
                                        std::int32_t conditionCount, r3::TableLink** links,
                                        std::int32_t linkCount, std::int32_t runNow,
                                        std::int32_t showText, r3::R3Unused,
                                        r3::SqlTextRecord* sqlText, char* errorText) {
  return r3::RunExportWithWaitCursor([&]() -> std::int32_t {
    if (static_cast<std::int16_t>(showText) != 0) {
      if (sqlText == nullptr) return r3::kInvalidArgument;
      return r3::FillQueryText(*sqlText);
    }
    r3::QueryView query;
    if (r3::MakeQueryView(dataFiles, tableInfos, indexChoices, static_cast<std::uint16_t>(tableCount),
                          conditions, static_cast<std::uint16_t>(conditionCount), links,
                          static_cast<std::uint16_t>(linkCount), static_cast<std::int16_t>(runNow) != 0,
                          query, errorText) != r3::kOk) {
      return r3::kFailed;
    }
    return r3::BuildAndRunQuery(connection, query, errorText);
  });
}

R3_EXPORT(SQLFreeSQLQueryVer110)(r3::SqlTextRecord* sqlText, r3::R3Unused) {
  return r3::RunExport([&]() -> std::int32_t {
    if (sqlText != nullptr) r3::FreeQueryText(*sqlText);
    return r3::kOk;
  });
}
