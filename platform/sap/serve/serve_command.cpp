// r3sim serve: runs RFC links for clients on this machine on the same
// system code as the native librfc32.so (ConnectSystem and its function
// modules), so logon checks, Z_KVR_FETCH_DATA and its failures are one
// implementation for both libraries.
#include "serve_command.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <thread>

#include "system_link.h"
#include "wire_protocol.h"

namespace r3sim {
namespace {

using rfcsim::wire::Message;
using rfcsim::wire::MessageType;

bool Send(const std::function<bool(const char*, std::size_t)>& writeAll, MessageType type,
          const std::string& body) {
  std::string frame = rfcsim::wire::Frame(type, body);
  return writeAll(frame.data(), frame.size());
}

void ServeOn(int socket) {
  ServeLink(
      [socket](char* buffer, std::size_t length) {
        std::size_t got = 0;
        while (got < length) {
          ssize_t n = recv(socket, buffer + got, length - got, 0);
          if (n < 0 && errno == EINTR) continue;
          if (n <= 0) return false;
          got += static_cast<std::size_t>(n);
        }
        return true;
      },
      [socket](const char* bytes, std::size_t length) {
        std::size_t sent = 0;
        while (sent < length) {
          ssize_t n = send(socket, bytes + sent, length - sent, MSG_NOSIGNAL);
          if (n < 0 && errno == EINTR) continue;
          if (n <= 0) return false;
          sent += static_cast<std::size_t>(n);
        }
        return true;
      });
}


// A failure inside one link (out of memory, a reply too big for a frame)
// ends that connection, which the client reports as a lost link; the
// server and its other links go on.
void ServeSocket(int socket) {
  try {
    ServeOn(socket);
  } catch (const std::exception& e) {
    std::cerr << "r3sim serve: link ended: " << e.what() << "\n";
  }
  close(socket);
}

}  // namespace

void ServeLink(const std::function<bool(char*, std::size_t)>& readExact,
               const std::function<bool(const char*, std::size_t)>& writeAll) {
  Message message;
  if (!rfcsim::wire::ReceiveFrame(readExact, message) || message.type != MessageType::Open) return;
  std::unique_ptr<rfcsim::RemoteSystem> system;
  {
    rfcsim::LogonRequest logon;  // wipes the password when it goes
    rfcsim::OpenError error;
    if (!rfcsim::wire::DecodeOpen(message.body, logon)) return;
    system = rfcsim::ConnectSystem(logon, error);
    if (!Send(writeAll, MessageType::OpenReply,
              rfcsim::wire::EncodeOpenReply(system != nullptr, error)) ||
        system == nullptr)
      return;
  }
  while (rfcsim::wire::ReceiveFrame(readExact, message)) {
    if (message.type != MessageType::Call) return;  // Close, or out of turn
    rfcsim::ModuleRequest request;
    if (!rfcsim::wire::DecodeCall(message.body, request)) return;
    rfcsim::ModuleReply reply = system->Call(request);
    if (!Send(writeAll, MessageType::CallReply, rfcsim::wire::EncodeCallReply(reply))) return;
    if (reply.linkClosed) return;  // the system ended the session
  }
}

int ServeCommand(int port, std::ostream& out, std::ostream& err) {
  int listener = socket(AF_INET, SOCK_STREAM, 0);
  if (listener < 0) {
    err << "r3sim serve: no socket: " << std::strerror(errno) << "\n";
    return 1;
  }
  int yes = 1;
  setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);  // this machine only
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  socklen_t size = sizeof addr;
  if (bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      listen(listener, 16) != 0 ||
      getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &size) != 0) {
    err << "r3sim serve: cannot listen on 127.0.0.1:" << port << ": " << std::strerror(errno)
        << "\n";
    close(listener);
    return 1;
  }
  out << ntohs(addr.sin_port) << std::endl;
  for (;;) {
    int connection = accept(listener, nullptr, nullptr);
    if (connection < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      err << "r3sim serve: accept failed: " << std::strerror(errno) << "\n";
      close(listener);
      return 1;
    }
    std::thread(ServeSocket, connection).detach();
  }
}

}  // namespace r3sim
