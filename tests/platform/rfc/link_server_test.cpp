// r3sim serve over real sockets: what a client that stalls, idles, crowds
// the server or guesses passwords gets, and a reply larger than one frame.
// Each limit hit is answered with a message that names it.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "rfc_fixture.h"
#include "serve_command.h"
#include "system/system_admin.h"
#include "wire_protocol.h"

namespace rfctest {
namespace {

using namespace std::chrono_literals;
using rfcsim::wire::Frame;
using rfcsim::wire::Message;
using rfcsim::wire::MessageType;

// One connection to the server, speaking the link protocol.
class Client {
 public:
  explicit Client(int port) {
    socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    connected_ = connect(socket_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  }
  ~Client() { close(socket_); }
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  bool Send(const std::string& bytes) {
    return connected_ && send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
  }
  // The next frame, waiting at most wait for each of its bytes.
  bool Receive(Message& message, std::chrono::milliseconds wait = 5s) {
    return static_cast<bool>(rfcsim::wire::ReceiveFrame(
        [&](char* buffer, std::size_t length) {
          std::size_t got = 0;
          while (got < length) {
            pollfd readable{socket_, POLLIN, 0};
            if (poll(&readable, 1, static_cast<int>(wait.count())) != 1) return false;
            ssize_t n = recv(socket_, buffer + got, length - got, 0);
            if (n <= 0) return false;
            got += static_cast<std::size_t>(n);
          }
          return true;
        },
        message));
  }
  // The reason of the Ended message that must come next, and the end of the
  // connection after it; empty when something else came.
  std::string EndedReason() {
    Message message;
    std::string reason;
    if (!Receive(message) || message.type != MessageType::Ended || !rfcsim::wire::DecodeEnded(message.body, reason))
      return "";
    char byte;
    pollfd readable{socket_, POLLIN, 0};
    if (poll(&readable, 1, 5000) != 1 || recv(socket_, &byte, 1, 0) != 0) return "(the connection went on)";
    return reason;
  }
  // Logs on; the refusal's message, or empty when accepted.
  std::string LogOn(const std::string& host, const char* user, const char* password) {
    rfcsim::LogonRequest logon;
    logon.host = host;
    logon.client = "100";
    logon.user = user;
    logon.password = password;
    logon.language = "E";
    Message reply;
    bool accepted = false;
    rfcsim::OpenError error;
    if (!Send(Frame(MessageType::Open, rfcsim::wire::EncodeOpen(logon))) || !Receive(reply) ||
        reply.type != MessageType::OpenReply || !rfcsim::wire::DecodeOpenReply(reply.body, accepted, error))
      return "(no logon reply)";
    return accepted ? "" : error.message;
  }

 private:
  int socket_ = -1;
  bool connected_ = false;
};

std::string CallFrame(const std::string& function) {
  rfcsim::ModuleRequest request;
  request.function = function;
  request.tables["KVR_GETDATA_SOURCE"] = {72, {std::string(72, ' ')}};
  request.tables["KVR_DATA"] = {1024, {}};
  return Frame(MessageType::Call, rfcsim::wire::EncodeCall(request));
}

std::string U32(std::uint32_t value) {
  std::string out;
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(value >> (8 * i)));
  return out;
}

// A server on a free port of its own, on a thread, with short timeouts.
class ServedTest : public RfcTest {
 protected:
  void Start(int maxConnections = 8) {
    r3sim::ServeOptions options;
    options.maxConnections = maxConnections;
    options.idleTimeout = 400ms;
    options.frameTimeout = 400ms;
    std::string error;
    server_ = r3sim::LinkServer::Listen(options, error);
    ASSERT_NE(server_, nullptr) << error;
    thread_ = std::thread([this] { server_->Run(log_); });
  }
  void TearDown() override {
    if (server_ != nullptr) {
      server_->Stop();
      thread_.join();
      server_.reset();
    }
    RfcTest::TearDown();
  }
  int Port() const { return server_->Port(); }

  std::unique_ptr<r3sim::LinkServer> server_;
  std::thread thread_;
  std::ostringstream log_;
};

TEST_F(ServedTest, StalledFramesAreEndedWithTheReason) {
  Start();
  struct Case {
    const char* name;
    bool logOnFirst;
    std::string bytes;
    const char* reason;
  };
  const Case cases[] = {
      {"a logon header and nothing more", false, U32(1000), "no logon came within 400 ms of the connection"},
      {"a logon that trickles", false, U32(1000) + "\x01" + std::string(10, 'h'),
       "no logon came within 400 ms of the connection"},
      {"a header of 64 MiB before the logon", false, U32(64u << 20),
       "a logon may hold at most 16384 bytes, not 67108864"},
      {"a request header of 64 MiB and a little", true, U32(64u << 20) + "\x03" + std::string(1000, 'r'),
       "a request stopped for more than 400 ms in the middle"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Client client(Port());
    if (c.logOnFirst) {
      ASSERT_EQ(client.LogOn(kHost, "DEVELOPER", kPassword), "");
    }
    ASSERT_TRUE(client.Send(c.bytes));
    EXPECT_EQ(client.EndedReason(), c.reason);
  }
}

TEST_F(ServedTest, AnIdleLinkIsEnded) {
  Start();
  Client client(Port());
  ASSERT_EQ(client.LogOn(kHost, "DEVELOPER", kPassword), "");
  ASSERT_TRUE(client.Send(CallFrame("RFCPING")));
  Message reply;
  ASSERT_TRUE(client.Receive(reply));
  EXPECT_EQ(reply.type, MessageType::CallReply);
  auto idleFrom = std::chrono::steady_clock::now();
  EXPECT_EQ(client.EndedReason(), "the link was idle for more than 400 ms");
  EXPECT_GE(std::chrono::steady_clock::now() - idleFrom, 350ms) << "(the server's wait began a little earlier)";
}

TEST_F(ServedTest, LinksBeyondTheCapAreRefusedWithTheReason) {
  Start(2);
  auto first = std::make_unique<Client>(Port());
  Client second(Port());
  ASSERT_EQ(first->LogOn(kHost, "DEVELOPER", kPassword), "");
  ASSERT_EQ(second.LogOn(kHost, "DEVELOPER", kPassword), "");
  {
    Client third(Port());
    third.Send(U32(5));
    EXPECT_EQ(third.EndedReason(), "the server serves at most 2 links at a time, and all are in use; try again later");
  }
  first.reset();  // a link that ends makes room
  for (int attempt = 0; attempt < 50; ++attempt) {
    Client next(Port());
    std::string answer = next.LogOn(kHost, "DEVELOPER", kPassword);
    if (answer.empty()) return;
    std::this_thread::sleep_for(20ms);
  }
  ADD_FAILURE() << "no room after a link ended";
}

// About 70 MB of output lines: more than a frame holds.
TEST_F(ServedTest, AReplyLargerThanAFrameComesInParts) {
  const std::size_t lineCount = 70000;
  rfcsim::testing::SetGetdataRunner([&](const std::vector<std::string>&, const abap::Session&, abap::SystemServices*) {
    abap::GetdataOutcome outcome;
    outcome.datatab.reserve(lineCount);
    for (std::size_t i = 0; i < lineCount; ++i) {
      std::string line = std::to_string(i) + ":";
      line.resize(1024, 'v');
      outcome.datatab.push_back(std::move(line));
    }
    return outcome;
  });
  Start();
  Client client(Port());
  ASSERT_EQ(client.LogOn(kHost, "DEVELOPER", kPassword), "");
  ASSERT_TRUE(client.Send(CallFrame("Z_KVR_FETCH_DATA")));
  rfcsim::ModuleReply reply;
  Message message;
  std::size_t parts = 0;
  while (client.Receive(message) && message.type == MessageType::ReplyPart) {
    ASSERT_TRUE(rfcsim::wire::DecodeReplyPart(message.body, reply));
    ++parts;
  }
  ASSERT_EQ(message.type, MessageType::CallReply);
  ASSERT_TRUE(rfcsim::wire::DecodeCallReply(message.body, reply));
  EXPECT_EQ(reply.rc, RFC_OK);
  EXPECT_GT(parts, 10u);
  const std::vector<std::string>& lines = reply.tables["KVR_DATA"];
  ASSERT_EQ(lines.size(), lineCount);
  EXPECT_EQ(lines[0].substr(0, 3), "0:v");
  EXPECT_EQ(lines[lineCount - 1].substr(0, 6), "69999:");
  ASSERT_TRUE(client.Send(CallFrame("RFCPING")));
  ASSERT_TRUE(client.Receive(message));
  EXPECT_EQ(message.type, MessageType::CallReply) << "the link goes on";
}

// The lockout over the server: the count is the system's, whichever link
// the guesses come on.
class ServedSystemTest : public ServedTest {
 protected:
  void SetUp() override {
    ServedTest::SetUp();
    rfcsim::testing::SetSystemOpener({});  // the real system files
    char folder[] = "/tmp/served-logon-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    folder_ = folder;
    host_ = folder_ + "/dev.db";
    std::string error;
    ASSERT_TRUE(r3sim::CreateEmptySystem(host_, error)) << error;
    ASSERT_TRUE(r3sim::AddClient(host_, "100", "Test client", error)) << error;
    ASSERT_TRUE(r3sim::SetUser(host_, "100", "GUESSED", "Right-0ne", error)) << error;
  }
  void TearDown() override {
    ServedTest::TearDown();
    std::filesystem::remove_all(folder_);
  }
  std::string folder_;
  std::string host_;
};

TEST_F(ServedSystemTest, FailedPasswordsLockTheUserAcrossLinks) {
  Start();
  std::string wrong;
  for (int guess = 1; guess <= 5; ++guess) {
    Client client(Port());
    wrong = client.LogOn(host_, "GUESSED", "Wr0ng");
    EXPECT_EQ(wrong, "Name or password is incorrect; please repeat the logon") << guess;
  }
  Client client(Port());
  EXPECT_EQ(client.LogOn(host_, "GUESSED", "Right-0ne"), wrong) << "locked, and not told apart";
  std::string error;
  ASSERT_TRUE(r3sim::UnlockUser(host_, "100", "GUESSED", error)) << error;
  Client again(Port());
  EXPECT_EQ(again.LogOn(host_, "GUESSED", "Right-0ne"), "");
}

}  // namespace
}  // namespace rfctest
