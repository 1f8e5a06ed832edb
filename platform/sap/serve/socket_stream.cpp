// Reads with poll() so that every wait has its limit; sends without
// SIGPIPE and with the frame timeout as the socket's send timeout.
#include "socket_stream.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <algorithm>
#include <cerrno>

namespace r3sim {

SocketStream::SocketStream(int socket, const ServeOptions& options) : socket_(socket), options_(options) {
  auto ms = options.frameTimeout.count();
  timeval sendTimeout{static_cast<time_t>(ms / 1000), static_cast<suseconds_t>((ms % 1000) * 1000)};
  setsockopt(socket_, SOL_SOCKET, SO_SNDTIMEO, &sendTimeout, sizeof sendTimeout);
}

int SocketStream::WaitFor(Wait wait, bool frameBegun) {
  using std::chrono::duration_cast;
  using std::chrono::milliseconds;
  switch (wait) {
    case Wait::ForLogon: {
      if (!logonStarted_) {
        logonStarted_ = true;
        logonDeadline_ = Clock::now() + options_.frameTimeout;
      }
      why_ = "no logon came within " + DurationText(options_.frameTimeout) + " of the connection";
      auto left = duration_cast<milliseconds>(logonDeadline_ - Clock::now()).count();
      return static_cast<int>(std::max<long long>(left, 0));
    }
    case Wait::ForRequest:
      if (!frameBegun) {
        why_ = "the link was idle for more than " + DurationText(options_.idleTimeout);
        return static_cast<int>(options_.idleTimeout.count());
      }
      [[fallthrough]];
    case Wait::InFrame:
      why_ = "a request stopped for more than " + DurationText(options_.frameTimeout) + " in the middle";
      return static_cast<int>(options_.frameTimeout.count());
  }
  return 0;
}

bool SocketStream::Read(char* buffer, std::size_t length, Wait wait) {
  std::size_t got = 0;
  while (got < length) {
    pollfd readable{socket_, POLLIN, 0};
    int ready = poll(&readable, 1, WaitFor(wait, got > 0));
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) timedOut_ = why_;
    if (ready <= 0) return false;
    ssize_t n = recv(socket_, buffer + got, length - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    got += static_cast<std::size_t>(n);
  }
  return true;
}

bool SocketStream::Write(const char* bytes, std::size_t length) {
  std::size_t sent = 0;
  while (sent < length) {
    ssize_t n = send(socket_, bytes + sent, length - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace r3sim
