// r3sim serve: the link server on the command line, until killed.
#include <ostream>

#include "serve_command.h"

namespace r3sim {

int ServeCommand(const ServeOptions& options, std::ostream& out, std::ostream& err) {
  std::string error;
  std::unique_ptr<LinkServer> server = LinkServer::Listen(options, error);
  if (server == nullptr) {
    err << "r3sim serve: " << error << "\n";
    return 1;
  }
  out << server->Port() << std::endl;
  return server->Run(err);
}

}  // namespace r3sim
