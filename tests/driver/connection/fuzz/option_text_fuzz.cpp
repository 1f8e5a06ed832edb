// Fuzz target: the logon option text. The first byte picks the separator
// and the room of FindOptionValue's output; the text runs to the first NUL
// of the rest, a key follows it. Whatever the text, the value must stay in
// its room, end with a NUL and hold no "=" when found; ParseLogonOptions must keep
// every field inside its limit, and the option text built from the values
// must read back to the same values.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "connection/logon_parameters.h"
#include "connection/option_text.h"

namespace {

// Ends the run with the line of the property that does not hold.
void RequireAt(bool condition, int line) {
  if (condition) return;
  std::fprintf(stderr, "property of line %d does not hold\n", line);
  std::abort();
}
#define Require(condition) RequireAt((condition), __LINE__)

bool Terminated(const char* field, std::size_t size) { return std::memchr(field, '\0', size) != nullptr; }

bool SameOptions(const r3::LogonParameters& a, const r3::LogonParameters& b) {
  return std::strcmp(a.client, b.client) == 0 && std::strcmp(a.systemName, b.systemName) == 0 &&
         a.systemNumber == b.systemNumber && std::strcmp(a.language, b.language) == 0 &&
         std::strcmp(a.group, b.group) == 0 && std::strcmp(a.messageServer, b.messageServer) == 0 &&
         a.enabled == b.enabled && a.isDefault == b.isDefault && std::strcmp(a.cap, b.cap) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const char separators[] = {';', ',', ' ', '='};
  const char separator = separators[data[0] & 3];
  const int maxLength = data[0] >> 2;  // 0..63
  const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::size_t split = rest.find('\0');
  const std::string text = rest.substr(0, split);
  const std::string key = split == std::string::npos ? "Client=" : rest.substr(split + 1);

  // The output exactly as large as promised, so that one byte more is seen.
  std::vector<char> output(static_cast<std::size_t>(maxLength) + 1, 'X');
  const int found = r3::FindOptionValue(text.c_str(), output.data(), key.c_str(), separator, maxLength);
  Require(found == 0 || found == 1);
  // A key that is not there leaves the output to the caller.
  if (found == 1) {
    Require(Terminated(output.data(), output.size()));
    Require(std::strchr(output.data(), '=') == nullptr);
  }

  // The logon record holds at most kOptionTextLimit characters.
  const std::string limited = text.substr(0, r3::kOptionTextLimit);
  r3::LogonParameters logon;
  r3::InitLogonParameters(logon);
  r3::ParseLogonOptions(limited.c_str(), logon);
  Require(Terminated(logon.client, sizeof logon.client) && Terminated(logon.systemName, sizeof logon.systemName) &&
          Terminated(logon.language, sizeof logon.language) && Terminated(logon.group, sizeof logon.group) &&
          Terminated(logon.messageServer, sizeof logon.messageServer) && Terminated(logon.cap, sizeof logon.cap));
  Require(logon.password == nullptr);

  char rebuilt[r3::kOptionTextLimit + 1];
  r3::BuildOptionText(logon, rebuilt, sizeof rebuilt);
  Require(Terminated(rebuilt, sizeof rebuilt));
  // Values without separators or "=" survive the round trip when the text
  // was not cut.
  if (std::strlen(rebuilt) < r3::kOptionTextLimit && logon.systemNumber >= 0 && logon.systemNumber < 1000) {
    bool plain = true;
    for (const char* field : {logon.client, logon.systemName, logon.language, logon.group, logon.messageServer,
                              logon.cap}) {
      if (std::strpbrk(field, ";=") != nullptr) plain = false;
    }
    if (plain) {
      r3::LogonParameters again;
      r3::InitLogonParameters(again);
      r3::ParseLogonOptions(rebuilt, again);
      Require(SameOptions(logon, again));
    }
  }
  return 0;
}
