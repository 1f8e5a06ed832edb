// r3sim serve's side of a link, over an in-memory stream: the logon and the
// calls run on the library's own system code (here on the system double),
// and anything out of turn or malformed ends the link without an answer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "rfc_fixture.h"
#include "serve_command.h"
#include "wire_protocol.h"

namespace rfctest {
namespace {

using rfcsim::wire::Frame;
using rfcsim::wire::MessageType;

std::string OpenFrame(const char* password, const char* client = "100") {
  rfcsim::LogonRequest logon;
  logon.host = kHost;
  logon.client = client;
  logon.user = "DEVELOPER";
  logon.password = password;
  logon.language = "E";
  return Frame(MessageType::Open, rfcsim::wire::EncodeOpen(logon));
}

std::string CallFrame(const std::string& function) {
  rfcsim::ModuleRequest request;
  request.function = function;
  request.tables["KVR_GETDATA_SOURCE"] = {72, {std::string(72, ' ')}};
  request.tables["KVR_DATA"] = {1024, {}};
  return Frame(MessageType::Call, rfcsim::wire::EncodeCall(request));
}

// What the server wrote back, and how much of the input it read.
struct Served {
  std::vector<rfcsim::wire::Message> replies;
  std::size_t read = 0;
};

Served Serve(const std::string& input) {
  std::string output;
  std::size_t at = 0;
  r3sim::ServeLink(
      [&](char* buffer, std::size_t length) {
        if (input.size() - at < length) return false;
        std::memcpy(buffer, input.data() + at, length);
        at += length;
        return true;
      },
      [&](const char* bytes, std::size_t length) {
        output.append(bytes, length);
        return true;
      });
  Served served;
  served.read = at;
  std::size_t out = 0;
  auto readOutput = [&](char* buffer, std::size_t length) {
    if (output.size() - out < length) return false;
    std::memcpy(buffer, output.data() + out, length);
    out += length;
    return true;
  };
  rfcsim::wire::Message message;
  while (rfcsim::wire::ReceiveFrame(readOutput, message)) served.replies.push_back(message);
  EXPECT_EQ(out, output.size()) << "the server wrote a partial frame";
  return served;
}

rfcsim::ModuleReply CallReply(const rfcsim::wire::Message& message) {
  rfcsim::ModuleReply reply;
  EXPECT_EQ(message.type, MessageType::CallReply);
  EXPECT_TRUE(rfcsim::wire::DecodeCallReply(message.body, reply));
  return reply;
}

using ServeLinkTest = RfcTest;

TEST_F(ServeLinkTest, LogonAndCallsRunOnTheSystemCode) {
  std::string input = OpenFrame(kPassword) + CallFrame("RFCPING") + CallFrame("Z_NONE") +
                      Frame(MessageType::Close, "");
  Served served = Serve(input + CallFrame("RFCPING"));
  ASSERT_EQ(served.replies.size(), 3u);
  bool accepted = false;
  rfcsim::OpenError error;
  ASSERT_TRUE(rfcsim::wire::DecodeOpenReply(served.replies[0].body, accepted, error));
  EXPECT_TRUE(accepted);
  EXPECT_EQ(CallReply(served.replies[1]).rc, RFC_OK);
  rfcsim::ModuleReply unknown = CallReply(served.replies[2]);
  EXPECT_EQ(unknown.rc, RFC_SYS_EXCEPTION);
  EXPECT_EQ(unknown.errorKey, "FU_NOT_FOUND");
  EXPECT_EQ(served.read, input.size()) << "nothing is read after Close";
}

TEST_F(ServeLinkTest, RefusedLogonIsAnsweredAndEndsTheLink) {
  for (const char* client : {"100", "999"}) {
    SCOPED_TRACE(client);
    std::string open = OpenFrame(client[0] == '1' ? "Wrong-Pw-42" : kPassword, client);
    Served served = Serve(open + CallFrame("RFCPING"));
    ASSERT_EQ(served.replies.size(), 1u);
    bool accepted = true;
    rfcsim::OpenError error;
    ASSERT_TRUE(rfcsim::wire::DecodeOpenReply(served.replies[0].body, accepted, error));
    EXPECT_FALSE(accepted);
    EXPECT_EQ(error.key, "RFC_ERROR_LOGON_FAILURE");
    EXPECT_EQ(error.message.find("Wrong-Pw-42"), std::string::npos) << "the password came back";
    EXPECT_EQ(served.read, open.size());
  }
}

TEST_F(ServeLinkTest, ShortDumpEndsTheSession) {
  rfcsim::testing::SetGetdataRunner(
      [](const std::vector<std::string>&, const abap::Session&, abap::SystemServices*) {
        abap::GetdataOutcome outcome;
        outcome.status = abap::GetdataOutcome::Status::RuntimeError;
        outcome.message = "Line 1: division by zero";
        return outcome;
      });
  Served served = Serve(OpenFrame(kPassword) + CallFrame("Z_KVR_FETCH_DATA") + CallFrame("RFCPING"));
  ASSERT_EQ(served.replies.size(), 2u);
  rfcsim::ModuleReply dump = CallReply(served.replies[1]);
  EXPECT_EQ(dump.rc, RFC_SYS_EXCEPTION);
  EXPECT_TRUE(dump.linkClosed);
}

TEST_F(ServeLinkTest, MalformedOrOutOfTurnInputEndsTheLinkUnanswered) {
  const std::string open = OpenFrame(kPassword);
  const std::string badOpen = Frame(MessageType::Open, "\x05\x00\x00\x00ab");
  const std::string badCall = Frame(MessageType::Call, std::string("\x01\x00\x00\x00", 4));
  std::string huge("\xFF\xFF\xFF\x7F\x03", 5);
  struct Case {
    const char* what;
    std::string input;
    std::size_t replies;
  };
  const Case cases[] = {
      {"a call before the logon", CallFrame("RFCPING") + open, 0},
      {"a logon body that lies about its texts", badOpen + open, 0},
      {"a second logon", open + open + CallFrame("RFCPING"), 1},
      {"a malformed call", open + badCall + CallFrame("RFCPING"), 1},
      {"a frame above the size limit", open + huge + CallFrame("RFCPING"), 1},
      {"a stream that ends inside a frame", open + CallFrame("RFCPING").substr(0, 9), 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Serve(c.input).replies.size(), c.replies) << c.what;
  }
}

}  // namespace
}  // namespace rfctest
