// The system side of the native library: a link is a logon on a stand-in
// system file, and calls run the function modules the driver uses.
#include <mutex>

#include "fetch_data.h"
#include "last_error.h"
#include "native_seams.h"
#include "system_link.h"

namespace rfcsim {
namespace {

struct Seams {
  std::mutex mutex;
  testing::SystemOpener opener;
  testing::GetdataRunner runner;
};

Seams& TheSeams() {
  static Seams* seams = new Seams;  // outlives every static destructor
  return *seams;
}

std::unique_ptr<r3sim::SapSystem> OpenSystemFile(const std::string& path, std::string& error) {
  return r3sim::SapSystem::Open(path, error);
}

abap::GetdataOutcome RunProgram(const std::vector<std::string>& source, const abap::Session& session,
                                abap::SystemServices* services) {
  return abap::RunGetdata(source, session, services);
}

testing::SystemOpener CurrentOpener() {
  std::lock_guard lock(TheSeams().mutex);
  return TheSeams().opener ? TheSeams().opener : testing::SystemOpener(OpenSystemFile);
}

testing::GetdataRunner CurrentRunner() {
  std::lock_guard lock(TheSeams().mutex);
  return TheSeams().runner ? TheSeams().runner : testing::GetdataRunner(RunProgram);
}

class SimulatedSystem : public RemoteSystem {
 public:
  SimulatedSystem(std::unique_ptr<r3sim::SapSystem> system, abap::Session session)
      : system_(std::move(system)), session_(std::move(session)) {}

  ModuleReply Call(const ModuleRequest& request) override {
    if (request.function == "RFCPING") return {};
    if (request.function == kFetchModule)
      return FetchData(request, session_, system_.get(), CurrentRunner(), pools_);
    ModuleReply reply;
    reply.rc = RFC_SYS_EXCEPTION;
    reply.exception = "SYSTEM_FAILURE";
    reply.errorKey = "FU_NOT_FOUND";
    reply.errorMessage = "Function module \"" + request.function + "\" not found";
    return reply;
  }

 private:
  std::unique_ptr<r3sim::SapSystem> system_;
  abap::Session session_;
  SubroutinePools pools_;  // a link is one internal session
};

}  // namespace

std::unique_ptr<RemoteSystem> ConnectSystem(const LogonRequest& logon, OpenError& error) {
  std::string openError;
  std::unique_ptr<r3sim::SapSystem> system = CurrentOpener()(logon.host, openError);
  if (system == nullptr) {
    error.key = kKeyCommunication;
    error.message = "Connect to SAP gateway failed: host '" + logon.host +
                    "' is unknown or not reachable" + (openError.empty() ? "" : " (" + openError + ")");
    return nullptr;
  }
  r3sim::LogonRefusal refusal;
  if (!system->CheckLogon(logon.client, logon.user, logon.password, logon.language, refusal)) {
    error.key = refusal.key.empty() ? kKeyLogonFailure : refusal.key;
    error.message = refusal.message.empty() ? "Logon refused" : refusal.message;
    return nullptr;
  }
  abap::Session session{logon.client, logon.user, logon.language.empty() ? "E" : logon.language};
  return std::make_unique<SimulatedSystem>(std::move(system), std::move(session));
}

namespace testing {

void SetSystemOpener(SystemOpener opener) {
  std::lock_guard lock(TheSeams().mutex);
  TheSeams().opener = std::move(opener);
}

void SetGetdataRunner(GetdataRunner runner) {
  std::lock_guard lock(TheSeams().mutex);
  TheSeams().runner = std::move(runner);
}

}  // namespace testing
}  // namespace rfcsim
