#include "records/linked_lookup.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frame/export_guard.h"
#include "interface/exports.h"
#include "model/data_file_handle.h"
#include "model/query_state.h"
#include "model/row_set.h"
#include "query/abap_literal.h"
#include "query/link_conditions.h"
#include "query/output_count.h"
#include "records/record_reading.h"
#include "remote/program_lines.h"
#include "remote/program_output_reader.h"
#include "remote/program_runner.h"

namespace r3 {
namespace {

// The kept program as the runner sends it, with the literal in place of
// every placeholder line. The kept lines themselves are never changed, and
// the literal goes out whole: a literal too long for a source line is
// refused by the runner rather than cut into another value.
class LookupProgram final : public SourceLineList {
 public:
  LookupProgram(const ProgramLines& kept, const char* literal) noexcept : kept_(kept), literal_(literal) {}

  bool ForEachLine(Visitor visit, void* context) const noexcept override {
    for (const ProgramLines::Line& line : kept_) {
      const char* text = std::strcmp(line.text, kLookupPlaceholder) == 0 ? literal_ : line.text;
      if (!visit(context, text, std::strlen(text))) return false;
    }
    return true;
  }

 private:
  const ProgramLines& kept_;
  const char* literal_;
};

// Drops the reader of a former output, so that nothing of it is read again.
void ForgetOutput(QueryState& state) {
  HeapDelete(state.outputReader);
  state.outputReader = nullptr;
  state.rowSet->recordCount = 0;
  state.unstoredMemo = nullptr;
}

}  // namespace

Result RerunForLookup(SapConnection* connection, DataFileHandle* dataFile, const void* value,
                      std::uint16_t valueType, char* errorText) noexcept {
  if (dataFile == nullptr || dataFile->linkField == -1) return kInvalidArgument;
  // Only the first data file of a kept query holds its program.
  if (dataFile->savedProgram == nullptr || dataFile->queryState == nullptr ||
      dataFile->queryState->rowSet == nullptr) {
    return kInvalidArgument;
  }
  // The link field's SAP type decides how the value is written.
  const RowSet* own = dataFile->rowSet;
  if (own == nullptr || dataFile->linkField < 0 ||
      static_cast<std::uint32_t>(dataFile->linkField) >= own->DescriptionCount()) {
    return kInvalidArgument;
  }
  if (connection == nullptr || value == nullptr) return kInvalidArgument;
  const char sapType = own->Descriptions()[dataFile->linkField].type;
  QueryState& state = *dataFile->queryState;
  // Whatever happens now, no record of the former lookup is read again.
  ForgetOutput(state);
  char literal[kLiteralMax + 1] = "";
  if (FormatAbapLiteral(valueType, sapType, value, literal, errorText) != kOk) return kFailed;
  // A data cluster compares the value in the program: with a numeric-text
  // field only a number can be compared, anything else ends the program.
  if (dataFile->tableClass == kDataCluster && sapType == 'N' && !IsNumberLiteral(literal)) {
    if (errorText != nullptr) {
      std::snprintf(errorText, kErrorTextSize,
                    "The lookup value %.40s for the numeric text field %.40s is not a number.", literal,
                    own->Descriptions()[dataFile->linkField].name);
    }
    return kFailed;
  }
  // The kept lines are the whole program, frame and forms: nothing goes
  // before them, nothing follows the runner's "." line.
  const ProgramLines none;
  const LookupProgram program(*dataFile->savedProgram, literal);
  const Result result = RunQueryProgram(*connection, none, program, none, &state.outputTable, errorText);
  if (result != kOk) return result;
  state.outputReader = HeapNew<ProgramOutputReader>(state.outputTable, 0);
  if (state.outputReader == nullptr) return kOutOfMemory;
  // Each run writes its own count, checked against its own rows.
  return TakeRecordCount(state, errorText);
}

}  // namespace r3

R3_EXPORT(SQLLookupMatchingRecurringRecord)(r3::SapConnection* connection, r3::DataFileHandle* dataFile,
                                            const void* value, r3::R3Unused, std::int32_t valueType,
                                            std::int32_t changed, void* buffer1, std::uint16_t* nulls1,
                                            void* buffer2, std::uint16_t* nulls2,
                                            std::uint16_t* recordRead, char* errorText) {
  return r3::RunExport([&]() -> std::int32_t {
    if (recordRead != nullptr) *recordRead = 0;
    if (static_cast<std::uint16_t>(changed) != 0) {
      const r3::Result result =
          r3::RerunForLookup(connection, dataFile, value, static_cast<std::uint16_t>(valueType), errorText);
      if (result != r3::kOk) return result;
    }
    std::uint32_t reserved = 0;
    return r3::ReadNextRecord(dataFile, {buffer1, nulls1, buffer2, nulls2}, recordRead, &reserved, errorText);
  });
}
