#include "console.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "text_encoding.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>
#else
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#endif

namespace host {

#if defined(_WIN32)

namespace {

std::string FromWide(const wchar_t* text, const std::string& what) {
  std::u16string wide;
  for (; *text != L'\0'; ++text) wide += static_cast<char16_t>(*text);
  return Utf16ToUtf8(wide, what);
}

// The console's input mode while a prompt waits, put back by an interrupt.
HANDLE promptInput = nullptr;
DWORD promptMode = 0;

BOOL WINAPI RestoreEchoOnInterrupt(DWORD) {
  if (promptInput != nullptr) SetConsoleMode(promptInput, promptMode);
  return FALSE;  // the default handler ends the program
}

UINT savedOutputCodePage = 0;

void RestoreOutputCodePage() {
  if (savedOutputCodePage != 0) SetConsoleOutputCP(savedOutputCodePage);
}

}  // namespace

std::vector<std::string> CommandLineArguments(int, char**) {
  // The ANSI arguments have lost every character the code page lacks.
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  if (wide == nullptr) return arguments;
  try {
    for (int i = 0; i < count; ++i) arguments.push_back(FromWide(wide[i], "the command line"));
  } catch (...) {
    LocalFree(wide);
    throw;
  }
  LocalFree(wide);
  return arguments;
}

std::optional<std::string> EnvironmentValue(const std::string& name) {
  std::u16string wideName;
  for (char c : name) wideName += static_cast<char16_t>(static_cast<unsigned char>(c));
  const wchar_t* value = _wgetenv(reinterpret_cast<const wchar_t*>(wideName.c_str()));
  if (value == nullptr) return std::nullopt;
  return FromWide(value, "the environment variable " + name);
}

void PrepareStandardStreams() {
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  DWORD mode = 0;
  if (GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) || GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode)) {
    savedOutputCodePage = GetConsoleOutputCP();
    SetConsoleOutputCP(CP_UTF8);
    std::atexit(RestoreOutputCodePage);
  }
}

bool StandardInputIsTerminal() { return _isatty(_fileno(stdin)) != 0; }
bool StandardOutputIsTerminal() { return _isatty(_fileno(stdout)) != 0; }
bool StandardErrorIsTerminal() { return _isatty(_fileno(stderr)) != 0; }

std::size_t TerminalWidth() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &info)) return 0;
  return static_cast<std::size_t>(info.srWindow.Right - info.srWindow.Left + 1);
}

std::optional<std::string> ReadSecretLine(const std::string& prompt) {
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode = 0;
  if (!GetConsoleMode(input, &mode)) return std::nullopt;
  std::fprintf(stderr, "%s", prompt.c_str());
  std::fflush(stderr);
  promptInput = input;
  promptMode = mode;
  SetConsoleCtrlHandler(RestoreEchoOnInterrupt, TRUE);
  SetConsoleMode(input, (mode | ENABLE_LINE_INPUT | ENABLE_PROCESSED_INPUT) & ~static_cast<DWORD>(ENABLE_ECHO_INPUT));
  std::u16string line;
  wchar_t buffer[256];
  DWORD read = 0;
  bool done = false;
  while (!done && ReadConsoleW(input, buffer, 256, &read, nullptr) && read > 0) {
    for (DWORD i = 0; i < read && !done; ++i) {
      if (buffer[i] == L'\r' || buffer[i] == L'\n') {
        done = true;
      } else {
        line += static_cast<char16_t>(buffer[i]);
      }
    }
  }
  SecureZeroMemory(buffer, sizeof buffer);
  SetConsoleMode(input, mode);
  SetConsoleCtrlHandler(RestoreEchoOnInterrupt, FALSE);
  promptInput = nullptr;
  std::fprintf(stderr, "\n");
  std::string text = Utf16ToUtf8(line, "the password");
  for (char16_t& c : line) c = 0;
  return text;
}

#else

namespace {

// The terminal's settings while a prompt waits, put back by a signal.
termios promptSaved{};
volatile sig_atomic_t promptActive = 0;

void RestoreEchoAndEnd(int signal) {
  if (promptActive != 0) {
    tcsetattr(STDIN_FILENO, TCSANOW, &promptSaved);
    const char newline = '\n';
    if (write(STDERR_FILENO, &newline, 1) < 0) {
      // Nothing more can be done for a line end on the way out.
    }
  }
  ::signal(signal, SIG_DFL);
  raise(signal);
}

}  // namespace

std::vector<std::string> CommandLineArguments(int argc, char** argv) { return {argv, argv + argc}; }

std::optional<std::string> EnvironmentValue(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

void PrepareStandardStreams() {}

bool StandardInputIsTerminal() { return isatty(STDIN_FILENO) != 0; }
bool StandardOutputIsTerminal() { return isatty(STDOUT_FILENO) != 0; }
bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) != 0; }

std::size_t TerminalWidth() {
  if (!StandardOutputIsTerminal()) return 0;
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 80;
}

std::optional<std::string> ReadSecretLine(const std::string& prompt) {
  if (!StandardInputIsTerminal()) return std::nullopt;
  termios saved{};
  if (tcgetattr(STDIN_FILENO, &saved) != 0) return std::nullopt;
  std::fprintf(stderr, "%s", prompt.c_str());
  std::fflush(stderr);
  promptSaved = saved;
  promptActive = 1;
  struct sigaction restore {};
  restore.sa_handler = RestoreEchoAndEnd;
  sigemptyset(&restore.sa_mask);
  struct sigaction previous[3] {};
  const int signals[3] = {SIGINT, SIGTERM, SIGQUIT};
  for (int i = 0; i < 3; ++i) sigaction(signals[i], &restore, &previous[i]);
  termios quiet = saved;
  quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
  std::string line;
  std::getline(std::cin, line);
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
  promptActive = 0;
  for (int i = 0; i < 3; ++i) sigaction(signals[i], &previous[i], nullptr);
  std::fprintf(stderr, "\n");
  return line;
}

#endif

}  // namespace host
