// The link protocol between the Windows library and r3sim serve: messages
// come back as they went, and frames or bodies that lie about their lengths
// are refused without reading or allocating what they claim.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "wire_protocol.h"

namespace rfcsim::wire {
namespace {

// A byte stream over a string that records how much was asked of it.
struct Stream {
  std::string bytes;
  std::size_t at = 0;
  std::size_t asked = 0;
  bool Read(char* buffer, std::size_t length) {
    asked += length;
    if (bytes.size() - at < length) return false;
    std::memcpy(buffer, bytes.data() + at, length);
    at += length;
    return true;
  }
  bool Receive(Message& message, std::uint32_t maxPayload = kMaxPayload) {
    return static_cast<bool>(ReceiveFrame([this](char* b, std::size_t n) { return Read(b, n); }, message, maxPayload));
  }
};

std::string U32(std::uint32_t value) {
  std::string out;
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(value >> (8 * i)));
  return out;
}

ModuleRequest SampleCall() {
  ModuleRequest request;
  request.function = "Z_KVR_FETCH_DATA";
  request.tables["KVR_GETDATA_SOURCE"] = {4, {"FORM", "ENDF"}};
  request.tables["KVR_DATA"] = {8, {}};
  return request;
}

ModuleReply SampleReply() {
  ModuleReply reply;
  reply.rc = RFC_SYS_EXCEPTION;
  reply.exception = "SYSTEM_FAILURE";
  reply.errorKey = "RFC_ERROR_SYSTEM_FAILURE";
  reply.errorMessage = "Runtime error in line 3";
  reply.linkClosed = true;
  reply.tables["KVR_DATA"] = {"3:abc:", "", std::string("a\0b", 3)};
  return reply;
}

// The body of a ReplyPart with lines of table name.
std::string PartBody(const std::string& name, const std::vector<std::string>& lines) {
  std::string body = U32(static_cast<std::uint32_t>(name.size())) + name + U32(static_cast<std::uint32_t>(lines.size()));
  for (const std::string& line : lines) body += U32(static_cast<std::uint32_t>(line.size())) + line;
  return body;
}

TEST(WireProtocol, MessagesRoundTrip) {
  LogonRequest logon;
  logon.host = "/tmp/demo.r3sys";
  logon.systemNumber = 42;
  logon.client = "100";
  logon.user = "DEMO";
  logon.password = std::string("de\0mo", 5);
  logon.language = "E";
  LogonRequest openBack;
  ASSERT_TRUE(DecodeOpen(EncodeOpen(logon), openBack));
  EXPECT_EQ(openBack.host, logon.host);
  EXPECT_EQ(openBack.systemNumber, 42);
  EXPECT_EQ(openBack.client, "100");
  EXPECT_EQ(openBack.user, "DEMO");
  EXPECT_EQ(openBack.password, logon.password);
  EXPECT_EQ(openBack.language, "E");

  bool accepted = true;
  OpenError error{"RFC_ERROR_LOGON_FAILURE", "Name or password is incorrect"}, errorBack;
  ASSERT_TRUE(DecodeOpenReply(EncodeOpenReply(false, error), accepted, errorBack));
  EXPECT_FALSE(accepted);
  EXPECT_EQ(errorBack.key, error.key);
  EXPECT_EQ(errorBack.message, error.message);
  ASSERT_TRUE(DecodeOpenReply(EncodeOpenReply(true, {}), accepted, errorBack));
  EXPECT_TRUE(accepted);

  ModuleRequest callBack;
  ASSERT_TRUE(DecodeCall(EncodeCall(SampleCall()), callBack));
  EXPECT_EQ(callBack.function, "Z_KVR_FETCH_DATA");
  ASSERT_EQ(callBack.tables.size(), 2u);
  EXPECT_EQ(callBack.tables["KVR_GETDATA_SOURCE"].lineLength, 4u);
  EXPECT_EQ(callBack.tables["KVR_GETDATA_SOURCE"].lines, (std::vector<std::string>{"FORM", "ENDF"}));
  EXPECT_EQ(callBack.tables["KVR_DATA"].lineLength, 8u);
  EXPECT_TRUE(callBack.tables["KVR_DATA"].lines.empty());

  ModuleReply replyBack;
  ASSERT_TRUE(DecodeCallReply(EncodeCallReply(SampleReply()), replyBack));
  EXPECT_EQ(replyBack.rc, RFC_SYS_EXCEPTION);
  EXPECT_EQ(replyBack.exception, "SYSTEM_FAILURE");
  EXPECT_EQ(replyBack.errorKey, "RFC_ERROR_SYSTEM_FAILURE");
  EXPECT_EQ(replyBack.errorMessage, "Runtime error in line 3");
  EXPECT_TRUE(replyBack.linkClosed);
  EXPECT_EQ(replyBack.tables, SampleReply().tables);

  std::string reason;
  ASSERT_TRUE(DecodeEnded(EncodeEnded("the link was idle for more than 600 s"), reason));
  EXPECT_EQ(reason, "the link was idle for more than 600 s");
}

// A reply goes as parts of about the part size and a last frame; read back
// in order, the frames give the reply again.
TEST(WireProtocol, LargeRepliesTravelInParts) {
  ModuleReply reply = SampleReply();
  std::vector<std::string>& data = reply.tables["KVR_DATA"];
  data.clear();
  for (int i = 0; i < 1000; ++i) data.push_back(std::to_string(i) + std::string(static_cast<std::size_t>(i % 50), 'x'));
  reply.tables["EMPTY"] = {};
  reply.tables["SHORT"] = {"one line"};
  const std::size_t partBytes = 2000;
  std::vector<std::string> frames;
  ASSERT_TRUE(SendCallReply(reply, [&](const std::string& frame) {
    frames.push_back(frame);
    return true;
  }, partBytes));
  ASSERT_GT(frames.size(), 10u);

  Stream stream;
  for (const std::string& frame : frames) stream.bytes += frame;
  ModuleReply back;
  Message message;
  for (std::size_t i = 0; i + 1 < frames.size(); ++i) {
    ASSERT_TRUE(stream.Receive(message));
    ASSERT_EQ(message.type, MessageType::ReplyPart);
    EXPECT_LE(message.body.size(), partBytes + 64) << "part " << i;
    ASSERT_TRUE(DecodeReplyPart(message.body, back));
  }
  ASSERT_TRUE(stream.Receive(message));
  ASSERT_EQ(message.type, MessageType::CallReply);
  ASSERT_TRUE(DecodeCallReply(message.body, back));
  EXPECT_EQ(back.tables, reply.tables);
  EXPECT_EQ(back.errorMessage, reply.errorMessage);

  int sent = 0;
  EXPECT_FALSE(SendCallReply(reply, [&](const std::string&) { return ++sent < 3; }, partBytes));
  EXPECT_EQ(sent, 3) << "a failed send ends the reply";
}

TEST(WireProtocol, FramesCarryTypeAndBody) {
  Stream stream{Frame(MessageType::Call, "abc") + Frame(MessageType::Close, "")};
  Message message;
  ASSERT_TRUE(stream.Receive(message));
  EXPECT_EQ(message.type, MessageType::Call);
  EXPECT_EQ(message.body, "abc");
  ASSERT_TRUE(stream.Receive(message));
  EXPECT_EQ(message.type, MessageType::Close);
  EXPECT_EQ(message.body, "");
  EXPECT_FALSE(stream.Receive(message)) << "end of stream";
}

TEST(WireProtocol, BadFramesAreRefusedBeforeTheirBody) {
  struct Case {
    const char* what;
    std::string bytes;
    std::size_t mostAsked;  // bytes the reader may be asked for
  };
  const Case cases[] = {
      {"zero length", U32(0) + "x", 4},
      {"length above the limit", U32(kMaxPayload + 1) + std::string(16, '\3'), 4},
      {"length of 4 GiB", U32(0xFFFFFFFFu) + std::string(16, '\3'), 4},
      {"unknown type", U32(3) + "\x09" "ab", 5},
      {"type 0", U32(1) + std::string(1, '\0'), 5},
      {"body shorter than its length", U32(10) + "\x03" "abc", 14},
      {"header cut short", std::string("\x05\x00", 2), 4},
  };
  for (const Case& c : cases) {
    Stream stream{c.bytes};
    Message message;
    EXPECT_FALSE(stream.Receive(message)) << c.what;
    EXPECT_LE(stream.asked, c.mostAsked) << c.what;
  }
  Stream logon{U32(kMaxLogonPayload + 1) + std::string(16, '\1')};
  Message message;
  EXPECT_FALSE(logon.Receive(message, kMaxLogonPayload)) << "the caller's limit";
  EXPECT_EQ(logon.asked, 4u);
}

// A header may announce up to the limit and then send little or nothing:
// the body is asked for in pieces and grows only as they come.
TEST(WireProtocol, BodiesGrowAsTheirBytesArrive) {
  Stream stalled{U32(kMaxPayload) + "\x03" + std::string(100, 'x')};
  Message message;
  EXPECT_FALSE(stalled.Receive(message)) << "the body is missing";
  EXPECT_EQ(stalled.asked, 5u + kReceivePiece);
  EXPECT_LE(message.body.capacity(), 2 * kReceivePiece);

  std::string big(3 * kReceivePiece + 7, 'b');
  Stream whole{Frame(MessageType::Call, big)};
  ASSERT_TRUE(whole.Receive(message));
  EXPECT_EQ(message.body, big);
}

// Every proper prefix of a valid body, and the body with a byte more, is
// refused by each decoder.
TEST(WireProtocol, CutOrPaddedBodiesAreRefused) {
  LogonRequest logon;
  logon.host = "h";
  logon.password = "secret";
  struct Decoder {
    const char* what;
    std::string body;
    std::function<bool(const std::string&)> decode;
  };
  const Decoder decoders[] = {
      {"open", EncodeOpen(logon), [](const std::string& b) { LogonRequest l; return DecodeOpen(b, l); }},
      {"open reply", EncodeOpenReply(false, {"K", "M"}),
       [](const std::string& b) { bool a; OpenError e; return DecodeOpenReply(b, a, e); }},
      {"call", EncodeCall(SampleCall()), [](const std::string& b) { ModuleRequest r; return DecodeCall(b, r); }},
      {"call reply", EncodeCallReply(SampleReply()),
       [](const std::string& b) { ModuleReply r; return DecodeCallReply(b, r); }},
      {"reply part", PartBody("KVR_DATA", {"3:abc:", ""}),
       [](const std::string& b) { ModuleReply r; return DecodeReplyPart(b, r); }},
      {"ended", EncodeEnded("idle"), [](const std::string& b) { std::string r; return DecodeEnded(b, r); }},
  };
  for (const Decoder& d : decoders) {
    ASSERT_TRUE(d.decode(d.body)) << d.what;
    for (std::size_t cut = 0; cut < d.body.size(); ++cut)
      EXPECT_FALSE(d.decode(d.body.substr(0, cut))) << d.what << " cut to " << cut << " bytes";
    EXPECT_FALSE(d.decode(d.body + '\0')) << d.what << " with a trailing byte";
  }
}

TEST(WireProtocol, LyingFieldsAreRefused) {
  auto call = [](const std::string& body) {
    ModuleRequest request;
    return DecodeCall(body, request);
  };
  auto reply = [](const std::string& body) {
    ModuleReply out;
    return DecodeCallReply(body, out);
  };
  const std::string function = U32(1) + "F";
  // A table: name, line length, line count, then the lines.
  auto table = [](const std::string& name, std::uint32_t length, std::uint32_t count) {
    return U32(static_cast<std::uint32_t>(name.size())) + name + U32(length) + U32(count);
  };
  EXPECT_TRUE(call(function + U32(1) + table("T", 2, 2) + "abcd"));
  EXPECT_FALSE(call(U32(0xFFFFFFF0u) + "F" + U32(0))) << "text longer than the body";
  EXPECT_FALSE(call(function + U32(0x40000000u))) << "table count beyond the body";
  EXPECT_FALSE(call(function + U32(1) + table("T", 0x10000, 0x10000) + "abcd"))
      << "lines beyond the body (product above 32 bits)";
  EXPECT_FALSE(call(function + U32(1) + table("T", 0, 5))) << "line length 0";
  EXPECT_FALSE(call(function + U32(2) + table("T", 1, 1) + "a" + table("T", 1, 1) + "b"))
      << "the same table twice";

  const std::string head = U32(0) + U32(0) + U32(0) + U32(0);
  EXPECT_TRUE(reply(head + '\0' + U32(1) + U32(1) + "T" + U32(1) + U32(2) + "ab"));
  EXPECT_FALSE(reply(U32(4) + U32(0) + U32(0) + U32(0) + '\0' + U32(0))) << "return code 4";
  EXPECT_FALSE(reply(head + '\2' + U32(0))) << "link-closed flag 2";
  EXPECT_FALSE(reply(head + '\0' + U32(0x20000000u))) << "table count beyond the body";
  EXPECT_FALSE(reply(head + '\0' + U32(1) + U32(1) + "T" + U32(0x7FFFFFFFu)))
      << "line count beyond the body";
  EXPECT_FALSE(reply(head + '\0' + U32(1) + U32(1) + "T" + U32(1) + U32(0x7FFFFFFFu) + "ab"))
      << "line longer than the body";
  const std::string tableT = U32(1) + "T" + U32(1) + U32(1) + "a";
  EXPECT_FALSE(reply(head + '\0' + U32(2) + tableT + tableT)) << "the same table twice";
  ModuleReply parted;
  ASSERT_TRUE(DecodeReplyPart(tableT, parted));
  ASSERT_TRUE(DecodeCallReply(head + '\0' + U32(1) + tableT, parted)) << "a table the parts began";
  EXPECT_EQ(parted.tables["T"], (std::vector<std::string>{"a", "a"}));
}

}  // namespace
}  // namespace rfcsim::wire
