// What r3report takes from and gives to the system it runs on: its
// arguments and environment as UTF-8, the terminal (its width, a prompt
// without echo) and the standard streams. On Windows the arguments, the
// environment and console input arrive as UTF-16 and are converted once;
// every Windows-only line of the host's command line lives in this file.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace host {

// The program's arguments in UTF-8, the program's name first.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

// An environment variable in UTF-8; none when it is not set.
std::optional<std::string> EnvironmentValue(const std::string& name);

// Standard output and error take bytes as they are (CSV ends its lines in
// CR LF itself), and a Windows console shows them as UTF-8.
void PrepareStandardStreams();

bool StandardInputIsTerminal();
bool StandardOutputIsTerminal();
bool StandardErrorIsTerminal();

// The number of columns of the terminal that standard output goes to; 0
// when it goes elsewhere.
std::size_t TerminalWidth();

// Shows the prompt on standard error and reads a line from the terminal
// without echo; none when standard input is no terminal. An interrupt
// (Ctrl-C) while it waits gives the terminal its echo back, then ends the
// program as an interrupt does.
std::optional<std::string> ReadSecretLine(const std::string& prompt);

}  // namespace host
