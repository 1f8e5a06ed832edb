// Reading and rebuilding the logon option text.
#include "connection/option_text.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace r3 {

bool FindOptionValue(const char* text, char* output, const char* key, char separator,
                     int maxLength) noexcept {
  if (text == nullptr || output == nullptr || key == nullptr) return false;
  const char* found = std::strstr(text, key);
  if (found == nullptr || key[0] == '\0') return false;
  const char* value = found + std::strlen(key);
  int length = 0;
  while (length < maxLength && value[length] != '\0' && value[length] != separator) {
    if (value[length] == '=') {
      output[0] = '\0';
      return false;
    }
    output[length] = value[length];
    ++length;
  }
  output[length < 0 ? 0 : length] = '\0';
  return true;
}

int ParseDecimal(const char* text) noexcept {
  if (text == nullptr) return 0;
  bool negative = false;
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  std::int64_t value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    value = value * 10 + (*text - '0');
    if (value > INT32_MAX + std::int64_t{1}) value = INT32_MAX + std::int64_t{1};
  }
  if (negative) return static_cast<int>(-value);
  return value > INT32_MAX ? INT32_MAX : static_cast<int>(value);
}

namespace {

// A text option: its field is empty when the key is missing or refused.
void ReadText(const char* text, const char* key, char* field, int limit) {
  if (FindOptionValue(text, field, key, ';', limit) == 0) field[0] = '\0';
}

// A numeric option read from a value of at most limit characters.
int ReadNumber(const char* text, const char* key, int limit) {
  char value[40];
  if (limit > static_cast<int>(sizeof value) - 1) limit = sizeof value - 1;
  if (!FindOptionValue(text, value, key, ';', limit)) return 0;
  return ParseDecimal(value);
}

}  // namespace

void ParseLogonOptions(const char* text, LogonParameters& logon) noexcept {
  ReadText(text, "Client=", logon.client, kClientLimit);
  ReadText(text, "Sys=", logon.systemName, kSystemNameLimit);
  logon.systemNumber = ReadNumber(text, "SysNum=", 3);
  ReadText(text, "Lang=", logon.language, kLanguageLimit);
  logon.trace = ReadNumber(text, "Trace=", 39);
  ReadText(text, "Group=", logon.group, kGroupLimit);
  ReadText(text, "MsgSvr=", logon.messageServer, kMessageServerLimit);
  logon.enabled = ReadNumber(text, "Enabled=", 9) != 0 ? 1 : 0;
  logon.isDefault = ReadNumber(text, "Default=", 9) != 0 ? 1 : 0;
  ReadText(text, "Cap=", logon.cap, kCapLimit);
}

void BuildOptionText(const LogonParameters& logon, char* output, std::size_t size) noexcept {
  if (output == nullptr || size == 0) return;
  std::snprintf(output, size,
                "Client=%s;Sys=%s;SysNum=%d;Lang=%s;Trace=%d;Group=%s;MsgSvr=%s;"
                "Enabled=%d;Default=%d;Cap=%s;",
                logon.client, logon.systemName, static_cast<int>(logon.systemNumber),
                logon.language, static_cast<int>(logon.trace), logon.group,
                logon.messageServer, logon.enabled != 0 ? 1 : 0, logon.isDefault != 0 ? 1 : 0,
                logon.cap);
}

}  // namespace r3
