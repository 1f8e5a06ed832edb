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

// The input as a stream that ends where the input does.
class InputStream : public r3sim::LinkStream {
 public:
  explicit InputStream(const std::string& input) : input_(input) {}
  bool Read(char* buffer, std::size_t length, Wait) override {
    if (input_.size() - at_ < length) return false;
    std::memcpy(buffer, input_.data() + at_, length);
    at_ += length;
    return true;
  }
  bool Write(const char* bytes, std::size_t length) override {
    output_.append(bytes, length);
    return true;
  }
  const std::string& Output() const { return output_; }
  std::size_t Read() const { return at_; }

 private:
  const std::string& input_;
  std::size_t at_ = 0;
  std::string output_;
};

Served Serve(const std::string& input) {
  InputStream stream(input);
  r3sim::ServeLink(stream);
  const std::string& output = stream.Output();
  Served served;
  served.read = stream.Read();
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

// Malformed or out-of-turn input ends the link unanswered; a frame above
// the limit of its turn is answered with the limit that was hit.
TEST_F(ServeLinkTest, BadInputEndsTheLink) {
  const std::string open = OpenFrame(kPassword);
  const std::string badOpen = Frame(MessageType::Open, "\x05\x00\x00\x00ab");
  const std::string badCall = Frame(MessageType::Call, std::string("\x01\x00\x00\x00", 4));
  std::string huge("\xFF\xFF\xFF\x7F\x03", 5);
  std::string bigLogon = Frame(MessageType::Open, std::string(rfcsim::wire::kMaxLogonPayload, 'x'));
  struct Case {
    const char* what;
    std::string input;
    std::size_t replies;
    const char* ended;  // the reason of the last reply, an Ended; null for none
  };
  const Case cases[] = {
      {"a call before the logon", CallFrame("RFCPING") + open, 0, nullptr},
      {"a logon body that lies about its texts", badOpen + open, 0, nullptr},
      {"a second logon", open + open + CallFrame("RFCPING"), 1, nullptr},
      {"a malformed call", open + badCall + CallFrame("RFCPING"), 1, nullptr},
      {"a stream that ends inside a frame", open + CallFrame("RFCPING").substr(0, 9), 1, nullptr},
      {"a frame above the size limit", open + huge + CallFrame("RFCPING"), 2,
       "a request may hold at most 67108864 bytes, not 2147483647"},
      {"a logon above the logon's limit", bigLogon + open, 1, "a logon may hold at most 16384 bytes, not 16385"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Served served = Serve(c.input);
    ASSERT_EQ(served.replies.size(), c.replies);
    if (c.ended != nullptr) {
      ASSERT_EQ(served.replies.back().type, MessageType::Ended);
      std::string reason;
      ASSERT_TRUE(rfcsim::wire::DecodeEnded(served.replies.back().body, reason));
      EXPECT_EQ(reason, c.ended);
    } else if (!served.replies.empty()) {
      EXPECT_NE(served.replies.back().type, MessageType::Ended);
    }
  }
}

}  // namespace
}  // namespace rfctest
