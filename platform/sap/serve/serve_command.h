// r3sim serve: the stand-in system over the network, for the Windows RFC
// library. Each connection is one RFC link: an Open (the logon), calls, and
// a Close, carried in the frames of the library's link protocol.
//
// Nothing a client sends is trusted to be small or prompt: frames before a
// logon are small, a body grows only as its bytes arrive, the links served
// at a time are capped, and a link that is idle, or stops in the middle of
// a frame, is ended. When the server ends a link on its own it says why
// first (an Ended message), so that the client's text can name the limit.
#pragma once

#include <chrono>
#include <cstddef>
#include <iosfwd>
#include <memory>
#include <string>

namespace r3sim {

struct ServeOptions {
  int port = 0;             // 0: a free port
  int maxConnections = 64;  // links served at a time; more are refused with the reason
  // A logged-on link that sends no request for this long is ended (the
  // driver opens a new one at its next run).
  std::chrono::milliseconds idleTimeout = std::chrono::minutes(10);
  // The longest pause inside a frame, the most the whole logon may take
  // from the connection on, and the longest a reply may wait to be taken.
  std::chrono::milliseconds frameTimeout = std::chrono::seconds(30);
};

// The byte stream of one link, as the link loop sees it.
class LinkStream {
 public:
  enum class Wait {
    ForLogon,    // every byte of the logon frame: it must all come within the frame timeout
    ForRequest,  // a frame's first byte after the logon: the idle timeout, then as InFrame
    InFrame,     // each later byte of a frame: the frame timeout
  };
  virtual ~LinkStream() = default;
  // Fills buffer with exactly length bytes; false when the stream ended,
  // failed or timed out.
  virtual bool Read(char* buffer, std::size_t length, Wait wait) = 0;
  // Sends every byte; false when it could not.
  virtual bool Write(const char* bytes, std::size_t length) = 0;
  // Why the last Read failed when it timed out (for the client); empty
  // when the stream just ended.
  virtual std::string TimedOut() const { return ""; }
};

// Serves one link: the logon, then calls until the client closes, the
// stream ends, the system ends the session, a limit is hit (answered with
// an Ended message that says which) or the client sends anything malformed
// (answered with nothing).
void ServeLink(LinkStream& stream);

// Links on 127.0.0.1, each on a thread of its own.
class LinkServer {
 public:
  // Listens on 127.0.0.1:options.port; null with error filled when it cannot.
  static std::unique_ptr<LinkServer> Listen(const ServeOptions& options, std::string& error);
  ~LinkServer();
  LinkServer(const LinkServer&) = delete;
  LinkServer& operator=(const LinkServer&) = delete;

  int Port() const;
  // Serves until Stop, then ends every link and returns 0; returns 1, with
  // the reason on err, when accepting fails.
  int Run(std::ostream& err);
  // Makes Run end; callable from any thread.
  void Stop();

  struct State;

 private:
  explicit LinkServer(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

// Listens as LinkServer does, prints the port as the first line of out, and
// serves until killed. Returns 1, with the reason on err, when it cannot
// listen.
int ServeCommand(const ServeOptions& options, std::ostream& out, std::ostream& err);

// A duration as the texts show it: "30 s", or "250 ms" when not whole seconds.
std::string DurationText(std::chrono::milliseconds duration);

}  // namespace r3sim
