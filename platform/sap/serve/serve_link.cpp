// One link of r3sim serve over a byte stream: the logon, then calls, on the
// same system code as the native librfc32.so (ConnectSystem and its
// function modules), so logon checks, Z_KVR_FETCH_DATA and its failures
// are one implementation for both libraries.
#include <memory>
#include <string>

#include "serve_command.h"
#include "system_link.h"
#include "wire_protocol.h"

namespace r3sim {
namespace {

using rfcsim::wire::FrameReceipt;
using rfcsim::wire::Message;
using rfcsim::wire::MessageType;
using Wait = LinkStream::Wait;

bool Send(LinkStream& stream, MessageType type, const std::string& body) {
  std::string frame = rfcsim::wire::Frame(type, body);
  return stream.Write(frame.data(), frame.size());
}

// Reads one frame of at most maxPayload; the first byte waits as start
// says, the rest as a frame's inside (a logon's bytes all wait as a logon).
FrameReceipt Receive(LinkStream& stream, Message& message, Wait start, std::uint32_t maxPayload) {
  bool first = true;
  return rfcsim::wire::ReceiveFrame(
      [&](char* buffer, std::size_t length) {
        Wait wait = first || start == Wait::ForLogon ? start : Wait::InFrame;
        first = false;
        return stream.Read(buffer, length, wait);
      },
      message, maxPayload);
}

// A frame that did not come: a limit the client hit is answered with the
// reason; anything else ends the link without a word.
void AnswerMissingFrame(LinkStream& stream, const FrameReceipt& receipt, const char* what,
                        std::uint32_t maxPayload) {
  std::string reason;
  if (receipt.status == FrameReceipt::Status::TooLarge) {
    reason = std::string(what) + " may hold at most " + std::to_string(maxPayload) + " bytes, not " +
             std::to_string(receipt.announced);
  } else if (receipt.status == FrameReceipt::Status::StreamEnded) {
    reason = stream.TimedOut();
  }
  if (!reason.empty()) Send(stream, MessageType::Ended, rfcsim::wire::EncodeEnded(reason));
}

}  // namespace

void ServeLink(LinkStream& stream) {
  Message message;
  FrameReceipt receipt = Receive(stream, message, Wait::ForLogon, rfcsim::wire::kMaxLogonPayload);
  if (!receipt) return AnswerMissingFrame(stream, receipt, "a logon", rfcsim::wire::kMaxLogonPayload);
  if (message.type != MessageType::Open) return;
  std::unique_ptr<rfcsim::RemoteSystem> system;
  {
    rfcsim::LogonRequest logon;  // wipes the password when it goes
    rfcsim::OpenError error;
    if (!rfcsim::wire::DecodeOpen(message.body, logon)) return;
    system = rfcsim::ConnectSystem(logon, error);
    if (!Send(stream, MessageType::OpenReply, rfcsim::wire::EncodeOpenReply(system != nullptr, error)) ||
        system == nullptr)
      return;
  }
  for (;;) {
    receipt = Receive(stream, message, Wait::ForRequest, rfcsim::wire::kMaxPayload);
    if (!receipt) return AnswerMissingFrame(stream, receipt, "a request", rfcsim::wire::kMaxPayload);
    if (message.type != MessageType::Call) return;  // Close, or out of turn
    rfcsim::ModuleRequest request;
    if (!rfcsim::wire::DecodeCall(message.body, request)) return;
    rfcsim::ModuleReply reply = system->Call(request);
    bool sent = rfcsim::wire::SendCallReply(
        reply, [&](const std::string& frame) { return stream.Write(frame.data(), frame.size()); });
    if (!sent || reply.linkClosed) return;  // the client is gone, or the system ended the session
  }
}

}  // namespace r3sim
