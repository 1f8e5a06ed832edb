// The program runner: source and output tables, the remote call, reopening
// the link, and turning RFC failures into result codes.
#include "remote/program_runner.h"

#include <cstdio>
#include <cstring>

#include "connection/rfc_connection.h"
#include "connection/sap_connection.h"
#include "frame/driver_heap.h"
#include "interface/result_codes.h"

namespace r3 {
namespace {

constexpr std::size_t kExceptionNameSize = 256;

// True when text equals upperName (upper case) without regard to case.
bool EqualsIgnoringCase(const char* text, const char* upperName) {
  for (; *text != '\0' && *upperName != '\0'; ++text, ++upperName) {
    char c = *text >= 'a' && *text <= 'z' ? static_cast<char>(*text - 'a' + 'A') : *text;
    if (c != *upperName) return false;
  }
  return *text == *upperName;
}

// Source lines go straight into the library's table storage.
class SourceTableSink final : public SourceLineSink {
 public:
  explicit SourceTableSink(ITAB_H table) noexcept : table_(table) {}
  char* AppendLine() noexcept override { return static_cast<char*>(ItAppLine(table_)); }

 private:
  ITAB_H table_;
};

// Empties the caller's output table, or creates it when there is none.
bool PrepareOutputTable(ITAB_H* outputTable, char* errorText) {
  if (*outputTable != ITAB_NULL) {
    ItFree(*outputTable);
    return true;
  }
  *outputTable = ItCreate("KVR_DATA", 1024, 0, 0);
  if (*outputTable != ITAB_NULL) return true;
  FormatRfcError(errorText, "Unable to allocate storage for data");
  return false;
}

// Replaces a link that is spent or lost by a new one, without dialog.
void ReopenLink(SapConnection& connection, char* errorText) {
  if (connection.rfcHandle != RFC_HANDLE_NULL) CloseRfcConnection(connection.rfcHandle);
  int cancelled = 0;
  RFC_HANDLE handle = OpenRfcConnection(connection.logon, errorText, 1, &cancelled);
  ReplaceRfcHandle(connection, handle);
  connection.runCount = 0;
}

// Sends the source table and reports the outcome: the common steps of both
// kinds of program once their lines are in the source table.
Result Execute(SapConnection& connection, ITAB_H outputTable, ITAB_H sourceTable, char* errorText) {
  char exceptionName[kExceptionNameSize] = "";
  if (connection.runCount >= kRunsPerLink) ReopenLink(connection, errorText);
  int rc = CallFetchModule(connection.rfcHandle, outputTable, sourceTable, exceptionName);
  if (rc == RFC_FAILURE || rc == RFC_SYS_EXCEPTION) {
    // The old link is closed first so that lost links do not pile up on the
    // server.
    ReopenLink(connection, errorText);
    if (connection.rfcHandle != RFC_HANDLE_NULL) {
      rc = CallFetchModule(connection.rfcHandle, outputTable, sourceTable, exceptionName);
    }
  }
  ++connection.runCount;
  ItDelete(sourceTable);
  if (rc == RFC_OK) return kOk;
  FormatRfcError(errorText, exceptionName);
  return EqualsIgnoringCase(exceptionName, "KVR_SECURITY_ERROR") ? kRefused : kFailed;
}

// The source table could not take the program: report and clean up.
Result AbandonSource(ITAB_H sourceTable, SourceStatus status, char* errorText) {
  if (status == SourceStatus::NoStorage) FormatRfcError(errorText, "Unable to allocate storage for program");
  if (sourceTable != ITAB_NULL) ItDelete(sourceTable);
  return kFailed;
}

ITAB_H CreateSourceTable() { return ItCreate("KVR_GETDATA_SOURCE", 72, 0, 0); }

}  // namespace

int CallFetchModule(RFC_HANDLE handle, ITAB_H outputTable, ITAB_H sourceTable,
                    char* exceptionName) noexcept {
  RFC_TABLE tables[3] = {};
  tables[0].name = "KVR_DATA";
  tables[0].nlen = 8;
  tables[0].type = RFC_TYPE_CHAR;
  tables[0].leng = 1024;
  tables[0].ithandle = outputTable;
  tables[1].name = "KVR_GETDATA_SOURCE";
  tables[1].nlen = 18;
  tables[1].type = RFC_TYPE_CHAR;
  tables[1].leng = 72;
  tables[1].ithandle = sourceTable;
  RFC_PARAMETER noParameters[1] = {};
  int rc = RfcCall(handle, "Z_KVR_FETCH_DATA", noParameters, tables);
  if (rc != RFC_OK) return rc;
  char* exception = nullptr;
  rc = RfcReceive(handle, noParameters, tables, &exception);
  if ((rc == RFC_EXCEPTION || rc == RFC_SYS_EXCEPTION) && exceptionName != nullptr) {
    std::snprintf(exceptionName, kExceptionNameSize, "%s", exception == nullptr ? "" : exception);
  }
  return rc;
}

Result RunDictionaryProgram(SapConnection& connection, const char* head, const char* statement,
                            const char* tail, ITAB_H* outputTable, char* errorText) noexcept {
  if (!IsLoggedOn(&connection)) return kLogonFailed;
  if (head == nullptr) head = "";
  if (statement == nullptr) statement = "";
  if (tail == nullptr) tail = "";
  std::size_t headLength = std::strlen(head), statementLength = std::strlen(statement),
              tailLength = std::strlen(tail);
  char* program = static_cast<char*>(HeapAllocate(headLength + statementLength + tailLength + 4));
  if (program == nullptr) return kOutOfMemory;
  std::memcpy(program, head, headLength);
  std::memcpy(program + headLength, statement, statementLength);
  std::memcpy(program + headLength + statementLength, ".\r\n", 3);
  std::memcpy(program + headLength + statementLength + 3, tail, tailLength + 1);

  if (!PrepareOutputTable(outputTable, errorText)) {
    HeapRelease(program);
    return kFailed;
  }
  ITAB_H sourceTable = CreateSourceTable();
  SourceStatus status = SourceStatus::NoStorage;
  if (sourceTable != ITAB_NULL) {
    SourceTableSink sink(sourceTable);
    status = AppendProgramText(sink, program, errorText);
  }
  HeapRelease(program);
  if (status != SourceStatus::Ok) return AbandonSource(sourceTable, status, errorText);
  return Execute(connection, *outputTable, sourceTable, errorText);
}

Result RunQueryProgram(SapConnection& connection, const SourceLineList& head,
                       const SourceLineList& statement, const SourceLineList& tail,
                       ITAB_H* outputTable, char* errorText) noexcept {
  if (!IsLoggedOn(&connection)) return kLogonFailed;
  if (!PrepareOutputTable(outputTable, errorText)) return kFailed;
  ITAB_H sourceTable = CreateSourceTable();
  SourceStatus status = SourceStatus::NoStorage;
  if (sourceTable != ITAB_NULL) {
    SourceTableSink sink(sourceTable);
    const char* const period[] = {"."};
    SourceLineArray periodLine(period, 1);
    status = AppendLineList(sink, head, errorText);
    if (status == SourceStatus::Ok) status = AppendLineList(sink, statement, errorText);
    if (status == SourceStatus::Ok) status = AppendLineList(sink, periodLine, errorText);
    if (status == SourceStatus::Ok) status = AppendLineList(sink, tail, errorText);
  }
  if (status != SourceStatus::Ok) return AbandonSource(sourceTable, status, errorText);
  return Execute(connection, *outputTable, sourceTable, errorText);
}

}  // namespace r3
