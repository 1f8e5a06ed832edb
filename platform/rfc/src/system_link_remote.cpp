// The system side of the Windows build: a link is a TCP connection to a
// stand-in system served by `r3sim serve` on this machine. The server runs
// the logon check and the function modules; this side only carries the
// requests and replies (see wire_protocol.h). The server's address comes
// from R3SIM_SERVER ("127.0.0.1:PORT"); the logon's host names the system
// file on the server's side, as it does for the native library.
//
// A peer that stops in the middle of a frame must not hold the caller for
// ever: once a frame has begun, the rest of it must arrive without a pause
// longer than the frame timeout (R3SIM_FRAME_TIMEOUT_MS, default 30 s); a
// logon reply must begin within that time and a request be taken within
// it. The wait for a call's reply to begin has no limit: the server may run
// a long program first, and a server that ends closes the connection,
// which ends the wait; the parts of a reply after its first follow at once.
// When the server ends a link on its own (a limit the client hit), it says
// why first, and that reason is the caller's text.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <string>

#include "last_error.h"
#include "system_link.h"
#include "wire_protocol.h"

namespace rfcsim {
namespace {

constexpr const char* kServerVariable = "R3SIM_SERVER";
constexpr const char* kTimeoutVariable = "R3SIM_FRAME_TIMEOUT_MS";
constexpr unsigned long kDefaultFrameTimeoutMs = 30000;

// The frame timeout in milliseconds: the variable's value when it is a
// whole number from 1 to 3600000, else the default.
unsigned long FrameTimeoutMs() {
  const char* text = std::getenv(kTimeoutVariable);
  if (text == nullptr || *text == '\0' || std::strlen(text) > 7 ||
      std::strspn(text, "0123456789") != std::strlen(text))
    return kDefaultFrameTimeoutMs;
  unsigned long value = std::strtoul(text, nullptr, 10);
  return value >= 1 && value <= 3600000 ? value : kDefaultFrameTimeoutMs;
}

// Waits until socket has bytes to read, at most timeoutMs (no limit when
// timeoutMs is 0); false when the time ran out or the wait failed.
bool WaitReadable(SOCKET socket, unsigned long timeoutMs) {
  if (timeoutMs == 0) return true;
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(socket, &readable);
  timeval wait{static_cast<long>(timeoutMs / 1000), static_cast<long>(timeoutMs % 1000) * 1000};
  return select(0, &readable, nullptr, nullptr, &wait) == 1;
}

bool StartWinsock(std::string& error) {
  static std::once_flag once;
  static int result = 0;
  std::call_once(once, [] {
    WSADATA data;
    result = WSAStartup(MAKEWORD(2, 2), &data);
  });
  if (result != 0) error = "Winsock did not start (error " + std::to_string(result) + ")";
  return result == 0;
}

// Parses "A.B.C.D:PORT" into addr; false for anything else.
bool ParseAddress(const std::string& text, sockaddr_in& addr) {
  std::size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 == text.size()) return false;
  std::string host = text.substr(0, colon), port = text.substr(colon + 1);
  if (port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos) return false;
  unsigned long number = std::strtoul(port.c_str(), nullptr, 10);
  if (number == 0 || number > 65535) return false;
  addr = {};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<u_short>(number));
  return InetPtonA(AF_INET, host.c_str(), &addr.sin_addr) == 1;
}

// Sends are bounded by the frame timeout through SO_SNDTIMEO.
bool SendAll(SOCKET socket, const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    std::size_t chunk = std::min<std::size_t>(bytes.size() - sent, 1u << 20);
    int n = send(socket, bytes.data() + sent, static_cast<int>(chunk), 0);
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

// Fills buffer with length bytes. Until the frame's first byte has come
// (begun false) the wait has no limit; after it, each pause may last at
// most timeoutMs.
// timedOut tells a stalled peer from a closed connection.
bool ReadExact(SOCKET socket, char* buffer, std::size_t length, bool& begun,
               unsigned long timeoutMs, bool& timedOut) {
  std::size_t got = 0;
  while (got < length) {
    if (begun && !WaitReadable(socket, timeoutMs)) {
      timedOut = true;
      return false;
    }
    std::size_t chunk = std::min<std::size_t>(length - got, 1u << 20);
    int n = recv(socket, buffer + got, static_cast<int>(chunk), 0);
    if (n <= 0) return false;
    begun = true;
    got += static_cast<std::size_t>(n);
  }
  return true;
}

// boundStart: the wait for the first byte is bounded too (a logon reply,
// which runs no program, and the parts of a reply after its first).
wire::FrameReceipt Receive(SOCKET socket, unsigned long timeoutMs, bool boundStart, wire::Message& message,
                           bool& timedOut) {
  bool begun = boundStart;
  timedOut = false;
  return wire::ReceiveFrame(
      [socket, timeoutMs, &begun, &timedOut](char* buffer, std::size_t length) {
        return ReadExact(socket, buffer, length, begun, timeoutMs, timedOut);
      },
      message);
}

// Why a frame from the server did not come, in the words of the caller's
// error text.
std::string MissingFrame(const wire::FrameReceipt& receipt, bool timedOut, unsigned long timeoutMs) {
  using Status = wire::FrameReceipt::Status;
  if (timedOut) return "the server's reply stopped for more than " + std::to_string(timeoutMs) + " ms";
  if (receipt.status == Status::TooLarge)
    return "the server sent a frame of " + std::to_string(receipt.announced) + " bytes, more than the " +
           std::to_string(wire::kMaxPayload) + " a frame may hold";
  if (receipt.status == Status::Malformed) return "the server sent a malformed reply";
  return "the server did not answer";
}

// The reason of an Ended message, as the server gave it.
std::string EndedReason(const wire::Message& message) {
  std::string reason;
  if (!wire::DecodeEnded(message.body, reason)) return "it gave no reason that could be read";
  return reason;
}

ModuleReply LostLink(const std::string& why) {
  ModuleReply reply;
  reply.rc = RFC_FAILURE;
  reply.errorKey = kKeyCommunication;
  reply.errorMessage = "Connection to partner broken: " + why;
  reply.linkClosed = true;
  return reply;
}

class ServedSystem : public RemoteSystem {
 public:
  ServedSystem(SOCKET socket, unsigned long timeoutMs) : socket_(socket), timeoutMs_(timeoutMs) {}
  ~ServedSystem() override {
    if (socket_ == INVALID_SOCKET) return;
    SendAll(socket_, wire::Frame(wire::MessageType::Close, ""));
    closesocket(socket_);
  }
  ServedSystem(const ServedSystem&) = delete;
  ServedSystem& operator=(const ServedSystem&) = delete;

  ModuleReply Call(const ModuleRequest& request) override {
    if (socket_ == INVALID_SOCKET) return LostLink("the connection was closed before");
    std::string body = wire::EncodeCall(request);
    if (body.size() >= wire::kMaxPayload)
      return Drop("the request of " + std::to_string(body.size()) + " bytes is more than the " +
                  std::to_string(wire::kMaxPayload) + " a frame may hold");
    if (!SendAll(socket_, wire::Frame(wire::MessageType::Call, body)))
      return Drop(PendingEnd("the server did not take the request"));
    body.clear();
    try {
      return ReceiveReply();
    } catch (const std::bad_alloc&) {
      return Drop("the server's reply does not fit in this program's memory");
    }
  }

 private:
  // The reply's parts, then its last frame. The wait for the first has no
  // limit (the program runs meanwhile); the later ones follow at once.
  ModuleReply ReceiveReply() {
    ModuleReply reply;
    for (bool first = true;; first = false) {
      wire::Message message;
      bool timedOut = false;
      wire::FrameReceipt receipt = Receive(socket_, timeoutMs_, !first, message, timedOut);
      if (!receipt) return Drop(MissingFrame(receipt, timedOut, timeoutMs_));
      switch (message.type) {
        case wire::MessageType::ReplyPart:
          if (!wire::DecodeReplyPart(message.body, reply)) return Drop("the server sent a malformed reply");
          break;
        case wire::MessageType::CallReply:
          if (!wire::DecodeCallReply(message.body, reply)) return Drop("the server sent a malformed reply");
          if (reply.linkClosed) Drop("");
          return reply;
        case wire::MessageType::Ended:
          return Drop("the server ended the link: " + EndedReason(message));
        default:
          return Drop("the server sent a malformed reply");
      }
    }
  }

  // A send failed: the server may have ended the link and said why before.
  std::string PendingEnd(const std::string& otherwise) {
    wire::Message message;
    bool timedOut = false;
    if (Receive(socket_, std::min<unsigned long>(timeoutMs_, 1000), true, message, timedOut) &&
        message.type == wire::MessageType::Ended)
      return "the server ended the link: " + EndedReason(message);
    return otherwise;
  }

  ModuleReply Drop(const std::string& why) {
    closesocket(socket_);
    socket_ = INVALID_SOCKET;
    return LostLink(why);
  }

  SOCKET socket_;
  unsigned long timeoutMs_;
};

}  // namespace

std::unique_ptr<RemoteSystem> ConnectSystem(const LogonRequest& logon, OpenError& error) {
  error.key = kKeyCommunication;
  const std::string prefix = "Connect to SAP gateway failed: ";
  const char* server = std::getenv(kServerVariable);
  if (server == nullptr || *server == '\0') {
    error.message = prefix + "no stand-in system server is set (set " +
                    std::string(kServerVariable) + " to 127.0.0.1:PORT of a running 'r3sim serve')";
    return nullptr;
  }
  sockaddr_in addr;
  if (!ParseAddress(server, addr)) {
    error.message = prefix + std::string(kServerVariable) + " is not of the form 127.0.0.1:PORT";
    return nullptr;
  }
  std::string why;
  if (!StartWinsock(why)) {
    error.message = prefix + why;
    return nullptr;
  }
  SOCKET socket = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (socket == INVALID_SOCKET) {
    error.message = prefix + "no socket (error " + std::to_string(WSAGetLastError()) + ")";
    return nullptr;
  }
  const unsigned long timeoutMs = FrameTimeoutMs();
  DWORD sendTimeout = timeoutMs;
  setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&sendTimeout),
             sizeof sendTimeout);
  // Closes the socket on every way out.
  auto system = std::make_unique<ServedSystem>(socket, timeoutMs);
  if (connect(socket, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
    error.message = prefix + "the server at " + server + " did not answer (error " +
                    std::to_string(WSAGetLastError()) + ")";
    return nullptr;
  }
  // Both copies of the logon carry the password: wiped once sent.
  std::string body = wire::EncodeOpen(logon);
  std::string frame = wire::Frame(wire::MessageType::Open, body);
  WipeSecret(body);
  bool sent = SendAll(socket, frame);
  WipeSecret(frame);
  wire::Message message;
  bool accepted = false;
  OpenError refusal;
  bool timedOut = false;
  wire::FrameReceipt receipt;
  if (sent) receipt = Receive(socket, timeoutMs, true, message, timedOut);
  if (receipt && message.type == wire::MessageType::Ended) {
    error.message = prefix + "the server at " + server + " refused the link: " + EndedReason(message);
    return nullptr;
  }
  if (!receipt || message.type != wire::MessageType::OpenReply ||
      !wire::DecodeOpenReply(message.body, accepted, refusal)) {
    error.message = prefix + "the server at " + server + " broke off the logon" +
                    (timedOut ? " (no reply for " + std::to_string(timeoutMs) + " ms)" : "");
    return nullptr;
  }
  if (!accepted) {
    error = refusal;
    return nullptr;
  }
  return system;
}

}  // namespace rfcsim
