// What a link talks to: the system behind an open RFC connection. The
// library's connection layer hands it one request per call and gets one
// reply; how the system runs function modules lies behind this seam.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "rfc_api.h"

namespace rfcsim {

// The values of an RfcOpen. password is wiped when the request dies.
struct LogonRequest {
  std::string host;
  int systemNumber = 0;
  std::string client;
  std::string user;
  std::string password;
  std::string language;
  ~LogonRequest();
};

// One table of a call: its line length and lines (each exactly that long).
struct TableContent {
  std::size_t lineLength = 0;
  std::vector<std::string> lines;
};

struct ModuleRequest {
  std::string function;                       // upper case
  std::map<std::string, TableContent> tables;  // by upper-case parameter name
};

struct ModuleReply {
  RFC_RC rc = RFC_OK;
  std::string exception;   // RFC_EXCEPTION and RFC_SYS_EXCEPTION
  std::string errorKey;    // for RfcLastError when rc is not RFC_OK
  std::string errorMessage;
  // Tables handed back; a table of the call that is missing here stays as
  // it was. Lines are cut or blank-padded to the caller's line length.
  std::map<std::string, std::vector<std::string>> tables;
  // The system ended the session (a short dump): the link is dead.
  bool linkClosed = false;
};

class RemoteSystem {
 public:
  virtual ~RemoteSystem() = default;
  virtual ModuleReply Call(const ModuleRequest& request) = 0;
};

// The error of a refused logon, for RfcLastError.
struct OpenError {
  std::string key;
  std::string message;
};

// Opens the system named by the logon's host and checks the logon; null
// with error filled when that fails.
std::unique_ptr<RemoteSystem> ConnectSystem(const LogonRequest& logon, OpenError& error);

// Overwrites a secret's characters before its memory is given back.
void WipeSecret(std::string& secret);

}  // namespace rfcsim
