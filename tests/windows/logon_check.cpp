// The report engine logging on through r3driver.dll under Wine, to a demo
// system that `r3sim serve` runs natively (librfc32.dll reaches it over
// TCP): a silent logon, a wrong password, the connect information and the
// log-off, and the restricted user refused a table by whatever letter case
// of its name, each call with the stack pointer measured. The script passes the
// system file in R3_DEMO_SYSTEM and the server in R3SIM_SERVER.
#include <windows.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "check_count.h"
#include "check_main.h"
#include "demo_logons.h"
#include "driver_calls.h"
#include "logon_records.h"

namespace {

using check_count::Check;
using driver_calls::Call;
using driver_calls::Slot;
using r3::ExtendableLogonOptions;
using r3::ServerLogonRecord;

constexpr const char* kRebuiltOptions =
    "Client=100;Sys=DEV;SysNum=0;Lang=E;Trace=0;Group=;MsgSvr=;Enabled=0;Default=0;Cap=;";

struct Logon {
  std::int32_t result = -1;
  void* connection = nullptr;
  ServerLogonRecord record{};
  char errorText[255] = "";
};

Logon LogOn(const char* system, const char* password, const char* user = r3test::kDemo.user) {
  Logon logon;
  std::snprintf(logon.record.serverName, sizeof logon.record.serverName, "%s", system);
  std::strcpy(logon.record.options, r3test::kDemoOptions);
  std::strcpy(logon.record.userId, user);
  char secret[32];
  std::snprintf(secret, sizeof secret, "%s", password);
  ExtendableLogonOptions options{8, 0, 0, 0};
  logon.result = Call("SQLLogOnSQLServerWithExtendableOptions",
                      {Slot(&logon.record), Slot(&logon.connection), Slot(secret), 0, Slot(&options),
                       Slot(logon.errorText)});
  return logon;
}

void CheckLogonCycle(const char* system) {
  Logon wrong = LogOn(system, "wrong");
  Check(wrong.result == 12, "wrong password: result 12, got %ld", static_cast<long>(wrong.result));
  Check(wrong.connection == nullptr, "wrong password: no connection");
  const char* prefix = "R/3 error:\nUnable to logon to SAP server\n";
  Check(std::strncmp(wrong.errorText, prefix, std::strlen(prefix)) == 0,
        "wrong password: error text \"%s\"", wrong.errorText);

  Logon good = LogOn(system, r3test::kDemo.password);
  Check(good.result == 0, "logon: result 0, got %ld (%s)", static_cast<long>(good.result),
        good.errorText);
  Check(good.connection != nullptr, "logon: a connection");
  Check(std::strcmp(good.record.options, kRebuiltOptions) == 0, "logon: options \"%s\"",
        good.record.options);
  Check(std::strcmp(good.record.serverKind, "SAP R/3") == 0, "logon: server kind \"%s\"",
        good.record.serverKind);
  Check(std::strcmp(good.record.userId, r3test::kDemo.user) == 0, "logon: user \"%s\"", good.record.userId);
  if (good.connection == nullptr) return;

  char server[256], options[256], user[64], password[64];
  std::uint32_t lengths[4] = {sizeof server, sizeof options, sizeof user, sizeof password};
  std::uint32_t handle = 0;
  std::int32_t result = Call("SQLFetchSAPConnectInfo",
                             {0, Slot(server), Slot(&lengths[0]), Slot(options), Slot(&lengths[1]),
                              Slot(user), Slot(&lengths[2]), Slot(password), Slot(&lengths[3]),
                              Slot(&handle)});
  Check(result == 0, "connect info: result 0, got %ld", static_cast<long>(result));
  if (result == 0) {
    Check(std::strcmp(server, system) == 0, "connect info: server \"%s\"", server);
    Check(std::strcmp(options, kRebuiltOptions) == 0, "connect info: options \"%s\"", options);
    Check(std::strcmp(user, r3test::kDemo.user) == 0, "connect info: user \"%s\"", user);
    Check(handle != 0, "connect info: an RFC handle");
  }
  Check(Call("SQLLogOffSQLServer", {Slot(good.connection), 0}) == 0, "log-off: result 0");
}

// The access check is made on the dictionary name, however the name is
// typed: the restricted user lacks the group of VBAP.
void CheckAccessByAnyLetterCase(const char* system) {
  struct Case {
    const r3test::DemoLogon& logon;
    const char* name;
    std::int32_t result;
    const char* opened;  // the caller's name afterwards
  };
  const Case cases[] = {
      {r3test::kLimited, "VBAP", 4, "VBAP"},
      {r3test::kLimited, "vbap", 4, "vbap"},
      {r3test::kLimited, "Vbap", 4, "Vbap"},
      {r3test::kDemo, "vbap", 0, "VBAP"},
  };
  for (const Case& c : cases) {
    Logon logon = LogOn(system, c.logon.password, c.logon.user);
    Check(logon.result == 0, "%s: logon result 0, got %ld (%s)", c.logon.user,
          static_cast<long>(logon.result), logon.errorText);
    if (logon.connection == nullptr) continue;
    char name[80];
    std::snprintf(name, sizeof name, "%s", c.name);
    std::uint16_t recognised = 0;
    void* handle = nullptr;
    char errorText[255] = "";
    const std::int32_t result =
        Call("SQLOpenDataFileIfRecognizedVer19", {Slot(logon.connection), 0, Slot(name), 0, 0,
                                                   Slot(&recognised), Slot(&handle), Slot(errorText)});
    Check(result == c.result, "%s opens %s: result %ld, got %ld (%s)", c.logon.user, c.name,
          static_cast<long>(c.result), static_cast<long>(result), errorText);
    Check(std::strcmp(name, c.opened) == 0, "%s opens %s: name \"%s\", got \"%s\"", c.logon.user,
          c.name, c.opened, name);
    Call("SQLCloseDataFile", {0, Slot(&handle), 0});
    Call("SQLLogOffSQLServer", {Slot(logon.connection), 0});
  }
}

}  // namespace

const char* const check_main::kProgram = "logon_check";

void check_main::RunChecks(const char* system) {
  if (!driver_calls::LoadDriver()) return;
  CheckLogonCycle(system);
  CheckAccessByAnyLetterCase(system);
  FreeLibrary(driver_calls::driver);
}
