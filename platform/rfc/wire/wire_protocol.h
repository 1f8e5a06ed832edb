// The link protocol between the Windows library and `r3sim serve`: one
// length-prefixed frame per message over a byte stream; a reply whose lines
// would not fit in one frame comes as parts and a last frame.
//
// A frame is a 4-byte little-endian payload length, then the payload: one
// byte of message type and its fields. Texts are a 4-byte length and the
// bytes; counts are 4 bytes. Decoding trusts nothing the peer sent: every
// length is checked against what is left, counts against the smallest
// element they could stand for, and a message must use its payload exactly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "system_link.h"

namespace rfcsim::wire {

// The largest payload either side accepts (a call of a few hundred thousand
// 72-character lines); a reply larger than that travels in parts.
inline constexpr std::uint32_t kMaxPayload = 64u << 20;
// The largest payload the server takes before a logon is accepted: an Open
// holds a path and a few short texts.
inline constexpr std::uint32_t kMaxLogonPayload = 16u << 10;
// A body is read in pieces of this size, and grows only as its bytes arrive.
inline constexpr std::size_t kReceivePiece = 64u << 10;
// The lines of a reply go in parts of about this many bytes.
inline constexpr std::size_t kReplyPartBytes = 4u << 20;
static_assert(kMaxLogonPayload <= kReceivePiece,
              "an Open is read in one piece: a growing buffer would leave copies of the password");

enum class MessageType : std::uint8_t {
  Open = 1,       // client: a LogonRequest
  OpenReply = 2,  // server: accepted, or the OpenError
  Call = 3,       // client: a ModuleRequest
  CallReply = 4,  // server: a ModuleReply (its tables' last lines, after the parts)
  Close = 5,      // client: the link ends (no fields)
  ReplyPart = 6,  // server: lines of one table of the reply to come
  Ended = 7,      // server: it ends the link, and why (one text)
};

struct Message {
  MessageType type = MessageType::Close;
  std::string body;  // the fields after the type byte
  ~Message();        // wipes body: an Open carries a password
};

// How reading a frame ended.
struct FrameReceipt {
  enum class Status {
    Complete,    // the message is filled
    StreamEnded, // the stream ended or failed, before or inside the frame
    TooLarge,    // the header announced more than the limit (nothing of the body was read)
    Malformed,   // a length of 0 or an unknown type
  };
  Status status = Status::StreamEnded;
  std::uint32_t announced = 0;  // the payload length of the header, once read
  explicit operator bool() const { return status == Status::Complete; }
};

// The whole frame of a message: length, type and body.
std::string Frame(MessageType type, const std::string& body);

// Reads one frame through readExact (which fills exactly n bytes or returns
// false), taking a payload of at most maxPayload bytes. The body is read in
// pieces and grows as they arrive: a header that announces much and sends
// little costs little.
FrameReceipt ReceiveFrame(const std::function<bool(char*, std::size_t)>& readExact, Message& message,
                          std::uint32_t maxPayload = kMaxPayload);

std::string EncodeOpen(const LogonRequest& logon);
bool DecodeOpen(const std::string& body, LogonRequest& logon);

// error is read only when accepted is false.
std::string EncodeOpenReply(bool accepted, const OpenError& error);
bool DecodeOpenReply(const std::string& body, bool& accepted, OpenError& error);

// Every line of a table must be exactly its line length.
std::string EncodeCall(const ModuleRequest& request);
bool DecodeCall(const std::string& body, ModuleRequest& request);

// A reply as frames: ReplyPart frames while a table's lines exceed the part
// size, then the CallReply with each table's last lines. send gets each
// whole frame and returns false to stop; false when it did.
bool SendCallReply(const ModuleReply& reply, const std::function<bool(const std::string&)>& send,
                   std::size_t partBytes = kReplyPartBytes);

// The CallReply frame's body, with every line of every table in it.
std::string EncodeCallReply(const ModuleReply& reply);
// Adds a ReplyPart's lines to reply.tables; false when malformed.
bool DecodeReplyPart(const std::string& body, ModuleReply& reply);
// Fills reply from the CallReply, its tables' lines after those the parts
// brought; false when malformed.
bool DecodeCallReply(const std::string& body, ModuleReply& reply);

std::string EncodeEnded(const std::string& reason);
bool DecodeEnded(const std::string& body, std::string& reason);

}  // namespace rfcsim::wire
