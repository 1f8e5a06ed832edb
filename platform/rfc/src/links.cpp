// Open links and the request/reply cycle of a call.
//
// RfcCall does the whole remote work and keeps the reply on the link;
// RfcReceive hands it out. A link that failed stays registered (dead) until
// RfcClose, so its handle keeps failing with RFC_FAILURE instead of being
// mistaken for a new link. Handles are serial numbers that are never reused.
#include "links.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>

#include "faults.h"
#include "internal_tables.h"
#include "last_error.h"
#include "system_link.h"

namespace rfcsim {
namespace {

struct Link {
  std::mutex mutex;  // one call at a time per link
  std::unique_ptr<RemoteSystem> system;
  bool dead = false;
  std::optional<ModuleReply> pending;
};

struct LinkRegistry {
  std::mutex mutex;
  std::map<RFC_HANDLE, std::shared_ptr<Link>> links;
  RFC_HANDLE lastHandle = 0;
};

LinkRegistry& Registry() {
  static LinkRegistry* registry = new LinkRegistry;  // outlives every static destructor
  return *registry;
}

// The calls of one link run one at a time; the registry lock is not held
// while a function module runs.
std::shared_ptr<Link> FindLink(RFC_HANDLE handle) {
  LinkRegistry& registry = Registry();
  std::lock_guard lock(registry.mutex);
  auto found = registry.links.find(handle);
  return found != registry.links.end() ? found->second : nullptr;
}

std::string Text(const char* text) { return text != nullptr ? text : ""; }

std::string Upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

std::string EntryName(const RFC_TABLE& entry) {
  // nlen, when given, bounds the name: it need not be NUL-terminated then.
  std::size_t length = entry.nlen != 0 ? strnlen(entry.name, entry.nlen) : std::strlen(entry.name);
  return Upper(std::string(entry.name, length));
}

thread_local char exceptionName[128];

}  // namespace

char* HandOutException(const std::string& name) {
  std::size_t length = std::min(name.size(), sizeof exceptionName - 1);
  std::memcpy(exceptionName, name.data(), length);
  exceptionName[length] = '\0';
  return exceptionName;
}

namespace {

RFC_RC InvalidHandle(RFC_HANDLE handle) {
  SetLastError(kKeyInvalidHandle, "RFC handle " + std::to_string(handle) +
                                      " is not an open connection");
  return RFC_FAILURE;
}

RFC_RC DeadLink() {
  SetLastError(kKeyCommunication, "Connection to partner broken; close it and open a new one");
  return RFC_FAILURE;
}

// Copies the tables of a call's list into the request. False, with the last
// error set, when an entry does not name a live table.
bool CollectTables(const RFC_TABLE* tables, ModuleRequest& request) {
  for (const RFC_TABLE* entry = tables; entry != nullptr && entry->name != nullptr; ++entry) {
    std::string name = EntryName(*entry);
    bool live = WithTable(entry->ithandle, false, [&](InternalTable& table) {
      TableContent& content = request.tables[name];
      content.lineLength = table.LineLength();
      content.lines.reserve(table.LineCount());
      for (std::size_t n = 1; n <= table.LineCount(); ++n)
        content.lines.emplace_back(table.Line(n), table.LineLength());
      return true;
    });
    if (!live) {
      SetLastError(kKeyProgram, "Table parameter " + name + " does not name a valid internal table");
      return false;
    }
  }
  return true;
}

// Replaces the lines of each listed table the reply carries, each line cut
// or blank-padded to the table's own line length. Each reply line is given
// back once copied, so that a large reply is not held twice.
void DeliverTables(const RFC_TABLE* tables, ModuleReply& reply) {
  for (const RFC_TABLE* entry = tables; entry != nullptr && entry->name != nullptr; ++entry) {
    auto found = reply.tables.find(EntryName(*entry));
    if (found == reply.tables.end()) continue;
    WithTable(entry->ithandle, false, [&](InternalTable& table) {
      table.Clear();
      for (std::string& text : found->second) {
        char* line = table.AppendLine();
        std::memcpy(line, text.data(), std::min(text.size(), table.LineLength()));
        std::string().swap(text);
      }
      return true;
    });
  }
}

}  // namespace

RFC_HANDLE OpenLink(const RFC_OPTIONS* options) {
  if (options == nullptr) {
    SetLastError(kKeyProgram, "RfcOpen needs an options record");
    return RFC_HANDLE_NULL;
  }
  if (options->mode != 0 || options->connopt == nullptr) {
    SetLastError(kKeyProgram, "RfcOpen supports only mode 0 with R/3 connection options");
    return RFC_HANDLE_NULL;
  }
  const auto* r3 = static_cast<const RFC_CONNOPT_R3*>(options->connopt);
  LogonRequest logon;
  logon.host = Text(r3->hostname);
  logon.systemNumber = r3->sysnr;
  logon.client = Text(options->client);
  logon.user = Upper(Text(options->user));
  logon.password = Text(options->password);
  logon.language = Upper(Text(options->language));

  if (logon.host.empty()) {
    SetLastError(kKeyCommunication, "Connect to SAP gateway failed: no host name given");
    return RFC_HANDLE_NULL;
  }
  if (NextOpenRefused()) {
    SetLastError(kKeyCommunication, "Connect to SAP gateway failed: host '" + logon.host +
                                        "' did not answer (connection refused)");
    return RFC_HANDLE_NULL;
  }

  auto link = std::make_shared<Link>();
  OpenError error;
  link->system = ConnectSystem(logon, error);
  if (link->system == nullptr) {
    SetLastError(error.key, error.message);
    return RFC_HANDLE_NULL;
  }
  CountLinkOpened();
  LinkRegistry& registry = Registry();
  std::lock_guard lock(registry.mutex);
  RFC_HANDLE handle = ++registry.lastHandle;
  registry.links.emplace(handle, std::move(link));
  return handle;
}

void CloseLink(RFC_HANDLE handle) {
  std::shared_ptr<Link> doomed;  // released after the lock
  LinkRegistry& registry = Registry();
  std::lock_guard lock(registry.mutex);
  auto found = registry.links.find(handle);
  if (found == registry.links.end()) return;
  doomed = std::move(found->second);
  registry.links.erase(found);
}

RFC_RC SendCall(RFC_HANDLE handle, const char* function, const RFC_TABLE* tables) {
  std::shared_ptr<Link> link = FindLink(handle);
  if (link == nullptr) return InvalidHandle(handle);
  std::lock_guard linkLock(link->mutex);
  if (link->dead) return DeadLink();
  link->pending.reset();
  if (function == nullptr || *function == '\0') {
    SetLastError(kKeyProgram, "No function module name given");
    return RFC_FAILURE;
  }

  CallFault fault = NextCallFault();
  if (fault.kind == CallFault::Kind::LoseLink) {
    link->dead = true;
    return DeadLink();
  }
  ModuleRequest request;
  request.function = Upper(function);
  if (!CollectTables(tables, request)) return RFC_FAILURE;
  if (fault.kind == CallFault::Kind::Raise || fault.kind == CallFault::Kind::SystemFailure) {
    // A system failure is the server's own: the module did not run and the
    // link stays usable.
    ModuleReply reply;
    reply.rc = fault.kind == CallFault::Kind::Raise ? RFC_EXCEPTION : RFC_SYS_EXCEPTION;
    reply.exception = fault.exception;
    reply.errorKey = fault.exception;
    reply.errorMessage = "Function module " + request.function + " raised exception " + fault.exception;
    link->pending = std::move(reply);
    return RFC_OK;
  }
  ModuleReply reply = link->system->Call(request);
  if (fault.kind == CallFault::Kind::ReplaceOutput && reply.rc == RFC_OK) {
    // The module ran; what comes back is what the test made of its output.
    reply.tables["KVR_DATA"] = std::move(fault.output);
  }
  if (reply.rc == RFC_FAILURE) {
    // The system could not be reached: the call itself fails, as the send
    // of a real library would, and the link is dead.
    link->dead = true;
    SetLastError(reply.errorKey, reply.errorMessage);
    return RFC_FAILURE;
  }
  link->pending = std::move(reply);
  return RFC_OK;
}

RFC_RC ReceiveReply(RFC_HANDLE handle, const RFC_TABLE* tables, char** exception) {
  if (exception != nullptr) *exception = HandOutException("");
  std::shared_ptr<Link> link = FindLink(handle);
  if (link == nullptr) return InvalidHandle(handle);
  std::lock_guard linkLock(link->mutex);
  if (link->dead) return DeadLink();
  if (!link->pending) {
    SetLastError(kKeyProgram, "RfcReceive without a call waiting for its reply");
    return RFC_FAILURE;
  }
  ModuleReply reply = std::move(*link->pending);
  link->pending.reset();
  if (reply.linkClosed) link->dead = true;
  if (reply.rc == RFC_OK) {
    DeliverTables(tables, reply);
    return RFC_OK;
  }
  SetLastError(reply.errorKey, reply.errorMessage);
  if (exception != nullptr) *exception = HandOutException(reply.exception);
  return reply.rc;
}

std::size_t OpenLinkCount() {
  LinkRegistry& registry = Registry();
  std::lock_guard lock(registry.mutex);
  return registry.links.size();
}

}  // namespace rfcsim
