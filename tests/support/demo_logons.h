// The logons of the demo system that the tests use (client 100). Plain data,
// so that the Windows checks share it with the native suites.
#pragma once

namespace r3test {

struct DemoLogon {
  const char* client;
  const char* user;
  const char* password;
  const char* language;
};

inline constexpr DemoLogon kDemo{"100", "DEMO", "demo", "E"};
inline constexpr DemoLogon kDemoGerman{"100", "DEMO", "demo", "D"};
// Sees only some authorization groups.
inline constexpr DemoLogon kLimited{"100", "LIMITED", "limited", "E"};
// Added by the test demo system: a password of the logon dialog's full 12
// characters.
inline constexpr DemoLogon kPilot{"100", "PILOT", "Twelve-Chars", "E"};
// Added by the test demo system: a password longer than can be typed.
inline constexpr DemoLogon kLong{"100", "LONGPW", "Sixteen-chars-pw", "E"};

// The option text of a logon to the demo system.
inline constexpr const char* kDemoOptions = "Client=100;Sys=DEV;SysNum=0;Lang=E;";

}  // namespace r3test
