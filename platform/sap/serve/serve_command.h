// r3sim serve: the stand-in system over the network, for the Windows RFC
// library. Each connection is one RFC link: an Open (the logon), calls, and
// a Close, carried in the frames of the library's link protocol.
#pragma once

#include <cstddef>
#include <functional>
#include <iosfwd>

namespace r3sim {

// Listens on 127.0.0.1:port (0: a free port), prints the port as the first
// line of out, and serves every connection on its own thread until killed.
// Returns 1, with the reason on err, when it cannot listen.
int ServeCommand(int port, std::ostream& out, std::ostream& err);

// Serves one link over a byte stream: readExact fills exactly n bytes or
// returns false, writeAll sends every byte or returns false. Returns when
// the client closes, the stream ends, the system ends the session, or the
// client sends anything malformed.
void ServeLink(const std::function<bool(char*, std::size_t)>& readExact,
               const std::function<bool(const char*, std::size_t)>& writeAll);

}  // namespace r3sim
