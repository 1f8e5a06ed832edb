#include "command_line_check.h"

#include "driver_error.h"
#include "name_suggestion.h"

namespace host {
namespace {

// The option of command, or of a command above it (they fall through).
CLI::Option* FindOption(CLI::App* command, const std::string& name) {
  for (CLI::App* at = command; at != nullptr; at = at->get_parent()) {
    if (CLI::Option* option = at->get_option_no_throw(name)) return option;
  }
  return nullptr;
}

std::vector<std::string> OptionNames(CLI::App* command) {
  std::vector<std::string> names;
  for (CLI::App* at = command; at != nullptr; at = at->get_parent()) {
    for (const CLI::Option* option : at->get_options()) {
      for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
      for (const std::string& name : option->get_snames()) names.push_back("-" + name);
    }
  }
  return names;
}

std::string HelpOf(CLI::App* command) {
  return command->get_parent() == nullptr ? "r3report --help" : "r3report " + command->get_name() + " --help";
}

[[noreturn]] void Unknown(const std::string& what, const std::string& typed, const std::vector<std::string>& names,
                          CLI::App* command) {
  const std::string closest = ClosestName(typed, names);
  throw UsageError("unknown " + what + " " + typed + (closest.empty() ? "" : " (did you mean " + closest + "?)") +
                   "; see " + HelpOf(command));
}

}  // namespace

void CheckCommandLine(CLI::App& app, const std::vector<std::string>& arguments) {
  CLI::App* command = &app;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    std::string argument = arguments[i];
    if (argument == "--") return;
    // Windows programs also take /name for an option.
    if (app.get_allow_windows_style_options() && argument.size() > 1 && argument[0] == '/') {
      std::string name = argument.substr(1, argument.find(':') - 1);
      if (FindOption(command, (name.size() == 1 ? "-" : "--") + name) != nullptr) argument = "--" + argument.substr(1);
    }
    if (argument.size() > 1 && argument[0] == '-') {
      const bool isLong = argument[1] == '-';
      const std::string name = isLong ? argument.substr(0, argument.find('=')) : argument.substr(0, 2);
      CLI::Option* option = FindOption(command, name);
      if (option == nullptr) Unknown("option", name, OptionNames(command), command);
      const bool valueFollows = isLong ? argument.find('=') == std::string::npos : argument.size() == 2;
      if (option->get_expected_max() != 0 && valueFollows) ++i;
      continue;
    }
    if (command == &app) {
      CLI::App* sub = nullptr;
      for (CLI::App* each : app.get_subcommands([](CLI::App*) { return true; })) {
        if (each->check_name(argument)) sub = each;
      }
      if (sub == nullptr) {
        std::vector<std::string> names;
        for (CLI::App* each : app.get_subcommands([](CLI::App*) { return true; })) names.push_back(each->get_name());
        Unknown("command", argument, names, command);
      }
      command = sub;
    }
  }
}

}  // namespace host
