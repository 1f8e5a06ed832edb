// Z_KVR_FETCH_DATA: the program runs as the link's logon, on the link's
// system; every line of the source table is one line of the program, also
// when it holds a line-break character.
#include "fetch_data.h"

#include <new>
#include <stdexcept>

#include "sent_programs.h"
#include "trace.h"

namespace rfcsim {
namespace {

std::string Fitted(const std::string& line, std::size_t length) {
  std::string fitted = line.substr(0, length);
  fitted.resize(length, ' ');
  return fitted;
}

// What a failure of the system below the program becomes: a short dump.
abap::GetdataOutcome RuntimeError(std::string message) {
  abap::GetdataOutcome outcome;
  outcome.status = abap::GetdataOutcome::Status::RuntimeError;
  outcome.message = std::move(message);
  return outcome;
}

ModuleReply ReplyFor(abap::GetdataOutcome& outcome) {
  ModuleReply reply;
  using Status = abap::GetdataOutcome::Status;
  switch (outcome.status) {
    case Status::Ok: {
      // The lines move over: a large output is not held twice.
      std::vector<std::string>& lines = reply.tables[kDataTable];
      lines.reserve(outcome.datatab.size());
      for (std::string& line : outcome.datatab) {
        if (line.size() != kDataLineLength) line = Fitted(line, kDataLineLength);
        lines.push_back(std::move(line));
      }
      break;
    }
    case Status::CompileError:
      reply.rc = RFC_EXCEPTION;
      reply.exception = "SYNTAX_ERROR";
      reply.errorKey = "SYNTAX_ERROR";
      reply.errorMessage = outcome.message;
      break;
    case Status::RuntimeError:
      reply.rc = RFC_SYS_EXCEPTION;
      reply.exception = "SYSTEM_FAILURE";
      reply.errorKey = "RFC_ERROR_SYSTEM_FAILURE";
      reply.errorMessage = outcome.message;
      reply.linkClosed = true;
      break;
    case Status::Exception:
      reply.rc = RFC_EXCEPTION;
      reply.exception = outcome.exception;
      reply.errorKey = outcome.exception;
      reply.errorMessage = outcome.message.empty()
                               ? "Function module Z_KVR_FETCH_DATA raised exception " + outcome.exception
                               : outcome.message;
      break;
  }
  return reply;
}

}  // namespace

ModuleReply FetchData(const ModuleRequest& request, const abap::Session& session,
                      abap::SystemServices* services, const testing::GetdataRunner& runner,
                      SubroutinePools& pools) {
  std::vector<std::string> source;
  auto found = request.tables.find(kSourceTable);
  if (found != request.tables.end()) {
    source.reserve(found->second.lines.size());
    for (const std::string& line : found->second.lines) source.push_back(Fitted(line, kSourceLineLength));
  }
  abap::GetdataOutcome outcome;
  try {
    if (pools.Full()) {
      outcome = RuntimeError("GENERATE_SUBPOOL_DIR_FULL: this session has generated " +
                             std::to_string(SubroutinePools::kMost) +
                             " temporary subroutine pools, the most a session may");
    } else {
      outcome = runner(source, session, services);
      if (outcome.status != abap::GetdataOutcome::Status::CompileError) pools.Generated();
    }
  } catch (const abap::SystemFailure& failure) {
    outcome = RuntimeError(failure.message);
  } catch (const std::bad_alloc&) {
    outcome = RuntimeError("TSV_TNEW_PAGE_ALLOC_FAILED: no storage for the program's data");
  } catch (const std::exception& error) {
    outcome = RuntimeError(error.what());
  }
  ModuleReply reply = ReplyFor(outcome);
  TraceFetchCall(source, reply);
  RecordSentProgram(source);
  return reply;
}

}  // namespace rfcsim
