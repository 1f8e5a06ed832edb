// The system side of the Windows build, which carries neither the ABAP
// runtime nor the system database yet: every logon fails, with a message
// that says why.
#include "system_link.h"

namespace rfcsim {

std::unique_ptr<RemoteSystem> ConnectSystem(const LogonRequest& logon, OpenError& error) {
  error.key = "RFC_ERROR_COMMUNICATION";
  error.message = "Connect to SAP gateway failed: this build of the RFC library cannot reach "
                  "an SAP system (host '" + logon.host + "')";
  return nullptr;
}

}  // namespace rfcsim
