// A link's byte stream over a connected socket, with the server's waits:
// the logon within the frame timeout, a request within the idle timeout,
// and no pause inside a frame longer than the frame timeout.
#pragma once

#include <chrono>
#include <string>

#include "serve_command.h"

namespace r3sim {

class SocketStream : public LinkStream {
 public:
  // Does not own socket. Sends wait at most the frame timeout.
  SocketStream(int socket, const ServeOptions& options);

  bool Read(char* buffer, std::size_t length, Wait wait) override;
  bool Write(const char* bytes, std::size_t length) override;
  std::string TimedOut() const override { return timedOut_; }

 private:
  using Clock = std::chrono::steady_clock;
  // How long the next byte may take, in milliseconds; sets why it would
  // have timed out.
  int WaitFor(Wait wait, bool frameBegun);

  int socket_;
  ServeOptions options_;
  Clock::time_point logonDeadline_;
  bool logonStarted_ = false;
  std::string why_;       // the reason of the wait in progress
  std::string timedOut_;  // the reason of the last timeout
};

}  // namespace r3sim
