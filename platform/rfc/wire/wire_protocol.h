// The link protocol between the Windows library and `r3sim serve`: one
// length-prefixed frame per message over a byte stream.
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
// 72-character lines, a reply of tens of thousands of 1024-character lines).
inline constexpr std::uint32_t kMaxPayload = 64u << 20;

enum class MessageType : std::uint8_t {
  Open = 1,       // client: a LogonRequest
  OpenReply = 2,  // server: accepted, or the OpenError
  Call = 3,       // client: a ModuleRequest
  CallReply = 4,  // server: a ModuleReply
  Close = 5,      // client: the link ends (no fields)
};

struct Message {
  MessageType type = MessageType::Close;
  std::string body;  // the fields after the type byte
  ~Message();        // wipes body: an Open carries a password
};

// The whole frame of a message: length, type and body.
std::string Frame(MessageType type, const std::string& body);

// Reads one frame through readExact (which fills exactly n bytes or returns
// false). False when the stream ends or fails, or when the length is 0 or
// above kMaxPayload (nothing of such a body is read), or the type unknown.
bool ReceiveFrame(const std::function<bool(char*, std::size_t)>& readExact, Message& message);

std::string EncodeOpen(const LogonRequest& logon);
bool DecodeOpen(const std::string& body, LogonRequest& logon);

// error is read only when accepted is false.
std::string EncodeOpenReply(bool accepted, const OpenError& error);
bool DecodeOpenReply(const std::string& body, bool& accepted, OpenError& error);

// Every line of a table must be exactly its line length.
std::string EncodeCall(const ModuleRequest& request);
bool DecodeCall(const std::string& body, ModuleRequest& request);

std::string EncodeCallReply(const ModuleReply& reply);
bool DecodeCallReply(const std::string& body, ModuleReply& reply);

}  // namespace rfcsim::wire
