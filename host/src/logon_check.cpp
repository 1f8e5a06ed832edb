// `r3host logon`: one silent logon and log-off through the exports.
#include "logon_check.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace host {
namespace {

void CopyInto(char* field, std::size_t width, const std::string& text) {
  std::snprintf(field, width, "%s", text.c_str());
}

}  // namespace

int RunLogonCheck(const DriverLibrary& driver, const LogonRequest& request) {
  auto logOn = driver.Export<decltype(&SQLLogOnSQLServerWithExtendableOptions)>(
      "SQLLogOnSQLServerWithExtendableOptions");
  auto logOff = driver.Export<decltype(&SQLLogOffSQLServer)>("SQLLogOffSQLServer");
  auto connectInfo = driver.Export<decltype(&SQLFetchSAPConnectInfo)>("SQLFetchSAPConnectInfo");
  if (logOn == nullptr || logOff == nullptr || connectInfo == nullptr) {
    std::fprintf(stderr, "the driver lacks the logon exports\n");
    return 1;
  }

  r3::ServerLogonRecord record{};
  CopyInto(record.serverName, sizeof record.serverName, request.host);
  CopyInto(record.options, sizeof record.options, request.options);
  CopyInto(record.userId, sizeof record.userId, request.user);
  r3::ExtendableLogonOptions options{8, 0, 0, 0};  // prompt mode 0: no dialog
  std::vector<char> password(request.password.begin(), request.password.end());
  password.push_back('\0');
  char errorText[r3::kErrorTextSize] = "";
  r3::SapConnection* connection = nullptr;

  std::int32_t result = logOn(&record, &connection, password.data(), 1, &options, errorText);
  std::fill(password.begin(), password.end(), '\0');
  if (result != r3::kOk) {
    std::printf("logon failed with result %d:\n%s\n", result, errorText);
    return 1;
  }
  std::printf("logged on as %s to %s\noption text: %s\n", record.userId, record.serverName,
              record.options);

  char optionText[256] = "";
  std::uint32_t serverLength = 0, optionsLength = sizeof optionText, userLength = 0,
                passwordLength = 0, rfcHandle = 0;
  if (connectInfo(1, nullptr, &serverLength, optionText, &optionsLength, nullptr, &userLength,
                  nullptr, &passwordLength, &rfcHandle) == r3::kOk) {
    std::printf("connect information: RFC handle %u, server name of %u characters\n", rfcHandle,
                serverLength);
  }
  logOff(connection, 0);
  std::printf("logged off\n");
  return 0;
}

}  // namespace host
