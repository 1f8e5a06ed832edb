// The calls of Z_KVR_FETCH_DATA made exactly as the driver makes them.
#include "demo_link.h"

#include <gtest/gtest.h>

#include <cstring>


namespace sim_e2e {
namespace {

RFC_HANDLE Open(const Logon& logon) {
  RFC_CONNOPT_R3 r3{};
  r3.hostname = const_cast<char*>(DemoSystemPath().c_str());
  RFC_OPTIONS options{};
  options.destination = const_cast<char*>("DEMO");
  options.connopt = &r3;
  options.client = const_cast<char*>(logon.client);
  options.user = const_cast<char*>(logon.user);
  // RfcOpen wipes the password after the check: hand it a copy.
  std::string password = logon.password;
  options.password = password.data();
  options.language = const_cast<char*>(logon.language);
  return RfcOpen(&options);
}

std::string LastErrorMessage() {
  RFC_ERROR_INFO info{};
  if (RfcLastError(&info) != 0) return "";
  return info.message;
}

}  // namespace

ProgramResult RunProgram(const Logon& logon, const SourceLines& program) {
  ProgramResult result;
  RFC_HANDLE link = Open(logon);
  if (link == RFC_HANDLE_NULL) {
    ADD_FAILURE() << "logon of " << logon.user << " failed: " << LastErrorMessage();
    return result;
  }
  ITAB_H source = ItCreate("KVR_GETDATA_SOURCE", kSourceLineLength, 0, 0);
  ITAB_H data = ItCreate("KVR_DATA", 1024, 0, 0);
  for (const std::string& line : program) std::memcpy(ItAppLine(source), line.data(), kSourceLineLength);

  RFC_PARAMETER none[1] = {};
  RFC_TABLE tables[3] = {};
  tables[0].name = "KVR_DATA";
  tables[0].nlen = 8;
  tables[0].type = RFC_TYPE_CHAR;
  tables[0].ithandle = data;
  tables[1].name = "KVR_GETDATA_SOURCE";
  tables[1].nlen = 18;
  tables[1].type = RFC_TYPE_CHAR;
  tables[1].ithandle = source;
  result.rc = RfcCall(link, "Z_KVR_FETCH_DATA", none, tables);
  if (result.rc == RFC_OK) {
    char* exception = nullptr;
    result.rc = RfcReceive(link, none, tables, &exception);
    if (exception != nullptr) result.exception = exception;
  }
  if (result.rc != RFC_OK) {
    result.message = LastErrorMessage();
  } else {
    std::vector<std::string> lines;
    for (unsigned int i = 1; i <= ItFill(data); ++i) {
      lines.emplace_back(static_cast<const char*>(ItGetLine(data, i)), ItLeng(data));
    }
    result.values = r3test::DecodeItems(lines);
  }
  ItDelete(source);
  ItDelete(data);
  RfcClose(link);
  return result;
}

}  // namespace sim_e2e
