// The listener of r3sim serve: a thread per link, at most maxConnections at
// a time; a connection beyond them is told so and closed.
//
// A link's socket is closed only here, after its thread was joined and
// under the lock, so that Stop never shuts down a descriptor that was
// closed and handed out again; the thread itself only shuts it down, which
// the client sees as the end of the link.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <list>
#include <mutex>
#include <ostream>
#include <system_error>
#include <thread>

#include "serve_command.h"
#include "socket_stream.h"
#include "wire_protocol.h"

namespace r3sim {

struct LinkServer::State {
  struct Link {
    int socket = -1;
    std::thread thread;
    std::atomic<bool> done{false};
  };

  ServeOptions options;
  std::ostream* log = nullptr;  // where a link's failure is told
  int listener = -1;
  int port = 0;
  std::atomic<bool> stopping{false};
  std::atomic<int> live{0};
  std::mutex mutex;  // guards links
  std::list<Link> links;

  void Serve(Link& link);
  // Tells the client why it is not served and closes the connection.
  void Refuse(int socket, const std::string& reason);
  void Reap(bool all);
};

namespace {

// A failure inside one link (out of memory, say) ends that link with the
// reason; the server and its other links go on.
void ServeSocket(int socket, const ServeOptions& options, std::ostream* log) {
  SocketStream stream(socket, options);
  try {
    ServeLink(stream);
  } catch (const std::exception& e) {
    if (log != nullptr) *log << "r3sim serve: link ended: " << e.what() << "\n";
    try {
      std::string frame = rfcsim::wire::Frame(rfcsim::wire::MessageType::Ended,
                                              rfcsim::wire::EncodeEnded(std::string("the server failed: ") + e.what()));
      stream.Write(frame.data(), frame.size());
    } catch (const std::exception&) {
    }
  }
}

}  // namespace

void LinkServer::State::Serve(Link& link) {
  ServeSocket(link.socket, options, log);
  shutdown(link.socket, SHUT_RDWR);
  live.fetch_sub(1);
  link.done = true;
}

void LinkServer::State::Refuse(int socket, const std::string& reason) {
  SocketStream stream(socket, ServeOptions{0, 0, std::chrono::milliseconds(100), std::chrono::milliseconds(100)});
  std::string frame = rfcsim::wire::Frame(rfcsim::wire::MessageType::Ended, rfcsim::wire::EncodeEnded(reason));
  stream.Write(frame.data(), frame.size());
  shutdown(socket, SHUT_WR);
  // What the client sent meanwhile is read, so that closing does not
  // reset the connection before the client has read the reason.
  // At most a logon's worth, for at most a fifth of a second: the accept
  // loop waits meanwhile.
  char sink[4096];
  std::size_t drained = 0;
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
  pollfd readable{socket, POLLIN, 0};
  while (drained < rfcsim::wire::kMaxLogonPayload && std::chrono::steady_clock::now() < until &&
         poll(&readable, 1, 50) > 0) {
    ssize_t n = recv(socket, sink, sizeof sink, 0);
    if (n <= 0) break;
    drained += static_cast<std::size_t>(n);
  }
  close(socket);
}

void LinkServer::State::Reap(bool all) {
  std::lock_guard lock(mutex);
  for (auto it = links.begin(); it != links.end();) {
    if (!all && !it->done) {
      ++it;
      continue;
    }
    it->thread.join();
    close(it->socket);
    it = links.erase(it);
  }
}

LinkServer::LinkServer(std::unique_ptr<State> state) : state_(std::move(state)) {}

LinkServer::~LinkServer() {
  Stop();
  state_->Reap(true);
  if (state_->listener >= 0) close(state_->listener);
}

std::unique_ptr<LinkServer> LinkServer::Listen(const ServeOptions& options, std::string& error) {
  auto state = std::make_unique<State>();
  state->options = options;
  state->listener = socket(AF_INET, SOCK_STREAM, 0);
  if (state->listener < 0) {
    error = std::string("no socket: ") + std::strerror(errno);
    return nullptr;
  }
  int yes = 1;
  setsockopt(state->listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);  // this machine only
  addr.sin_port = htons(static_cast<std::uint16_t>(options.port));
  socklen_t size = sizeof addr;
  if (bind(state->listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      listen(state->listener, 16) != 0 ||
      getsockname(state->listener, reinterpret_cast<sockaddr*>(&addr), &size) != 0) {
    error = "cannot listen on 127.0.0.1:" + std::to_string(options.port) + ": " + std::strerror(errno);
    close(state->listener);
    return nullptr;
  }
  state->port = ntohs(addr.sin_port);
  return std::unique_ptr<LinkServer>(new LinkServer(std::move(state)));
}

int LinkServer::Port() const { return state_->port; }

int LinkServer::Run(std::ostream& err) {
  State& s = *state_;
  s.log = &err;
  int status = 0;
  while (!s.stopping) {
    int connection = accept(s.listener, nullptr, nullptr);
    if (s.stopping) {
      if (connection >= 0) close(connection);
      break;
    }
    if (connection < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));  // until links end
        continue;
      }
      err << "r3sim serve: accept failed: " << std::strerror(errno) << "\n";
      status = 1;
      break;
    }
    s.Reap(false);
    if (s.live.load() >= s.options.maxConnections) {
      s.Refuse(connection, "the server serves at most " + std::to_string(s.options.maxConnections) +
                               " links at a time, and all are in use; try again later");
      continue;
    }
    std::unique_lock lock(s.mutex);
    State::Link& link = s.links.emplace_back();
    link.socket = connection;
    try {
      s.live.fetch_add(1);
      link.thread = std::thread([&s, &link] { s.Serve(link); });
    } catch (const std::system_error&) {
      s.live.fetch_sub(1);
      s.links.pop_back();
      lock.unlock();
      s.Refuse(connection, "the server cannot start another link now; try again later");
    }
  }
  Stop();
  s.Reap(true);
  return status;
}

void LinkServer::Stop() {
  State& s = *state_;
  s.stopping = true;
  shutdown(s.listener, SHUT_RDWR);  // wakes accept()
  std::lock_guard lock(s.mutex);
  for (State::Link& link : s.links) shutdown(link.socket, SHUT_RDWR);
}

std::string DurationText(std::chrono::milliseconds duration) {
  auto ms = duration.count();
  return ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
}

}  // namespace r3sim
