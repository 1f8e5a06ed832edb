// The first look at r3report's command line, before CLI11 parses it: an
// option or command that r3report does not know is refused on one line,
// with the known name it is closest to.
#pragma once

#include <CLI/CLI.hpp>

#include <string>
#include <vector>

namespace host {

// Walks the arguments (the program's name first) through the commands and
// options of app; throws UsageError at the first unknown option or command.
void CheckCommandLine(CLI::App& app, const std::vector<std::string>& arguments);

}  // namespace host
