#include "connection.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "driver_error.h"
#include "text_encoding.h"

namespace host {
namespace {

void CopyInto(char* field, std::size_t width, const std::string& text) {
  if (text.size() >= width) throw HostError("logon value too long: " + text.substr(0, 40));
  std::snprintf(field, width, "%s", text.c_str());
}

}  // namespace

std::string LogonSettings::OptionText() const {
  std::string text;
  if (!client.empty()) text += "Client=" + client + ";";
  if (!language.empty()) text += "Lang=" + language + ";";
  text += extraOptions;
  if (!text.empty() && text.back() != ';') text += ';';
  return text;
}

Connection::Connection(const Driver& driver, const LogonSettings& settings, const std::string& password)
    : driver_(driver) {
  r3::ServerLogonRecord record{};
  // The system names a host, or the stand-in's system file: a name of this
  // machine, passed on as it is.
  CopyInto(record.serverName, sizeof record.serverName, settings.system);
  CopyInto(record.options, sizeof record.options, Utf8ToLatin1(settings.OptionText(), "the logon options"));
  CopyInto(record.userId, sizeof record.userId, Utf8ToLatin1(settings.user, "the user \"" + settings.user + "\""));
  r3::ExtendableLogonOptions options{8, 0, 0, static_cast<std::uint16_t>(settings.dialog ? 1 : 0)};
  std::string latin = Utf8ToLatin1(password, "the password", true);
  std::vector<char> secret(latin.begin(), latin.end());
  std::fill(latin.begin(), latin.end(), '\0');
  secret.push_back('\0');
  char errorText[r3::kErrorTextSize + 1] = "";
  std::int32_t result = api().SQLLogOnSQLServerWithExtendableOptions(
      &record, &handle_, secret.data(), settings.dialog ? 0 : 1, &options, errorText);
  std::fill(secret.begin(), secret.end(), '\0');
  if (result != 0) {
    handle_ = nullptr;
    throw DriverError("logon", result, errorText);
  }
  userUsed_ = record.userId;
  systemUsed_ = record.serverName;
  optionTextUsed_ = record.options;
}

Connection::~Connection() {
  if (handle_ != nullptr) api().SQLLogOffSQLServer(handle_, 0);
}

}  // namespace host
