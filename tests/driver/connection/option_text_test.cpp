// The logon option text: looking keys up, parsing every field, and the text
// rebuilt from the values.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "connection/logon_parameters.h"
#include "connection/option_text.h"

namespace r3 {
namespace {

struct FindCase {
  const char* name;
  const char* text;
  const char* key;
  int maxLength;
  int found;
  const char* value;
};

TEST(FindOptionValue, Cases) {
  const FindCase cases[] = {
      {"plain value", "Client=100;Sys=DEV;", "Client=", 3, 1, "100"},
      {"cut to the limit", "Client=1234;", "Client=", 3, 1, "123"},
      {"equals sign inside", "Cap=a=b;", "Cap=", 80, 0, ""},
      {"equals sign beyond the limit", "Client=123=;", "Client=", 3, 1, "123"},
      {"key without value", "Lang=;Sys=DEV;", "Lang=", 1, 1, ""},
      {"last value without separator", "Client=100", "Client=", 3, 1, "100"},
      {"missing key", "Sys=DEV;", "Client=", 3, 0, "unchanged"},
      {"key inside another value", "Cap=Lang=X;", "Lang=", 1, 1, "X"},
      {"case-sensitive key", "client=100;", "Client=", 3, 0, "unchanged"},
      {"first occurrence wins", "Sys=ABC;Sys=XYZ;", "Sys=", 3, 1, "ABC"},
      {"empty text", "", "Client=", 3, 0, "unchanged"},
  };
  for (const FindCase& c : cases) {
    char output[100];
    std::strcpy(output, "unchanged");
    EXPECT_EQ(FindOptionValue(c.text, output, c.key, ';', c.maxLength), c.found) << c.name;
    EXPECT_STREQ(output, c.value) << c.name;
  }
  char output[8] = "x";
  EXPECT_EQ(FindOptionValue(nullptr, output, "Client=", ';', 3), 0);
  EXPECT_EQ(FindOptionValue("Client=1", nullptr, "Client=", ';', 3), 0);
  EXPECT_EQ(FindOptionValue("Client=1", output, nullptr, ';', 3), 0);
}

struct ParseCase {
  const char* name;
  const char* text;
  const char* rebuilt;
};

// Each case parses the text into fresh parameters and rebuilds the text;
// the rebuilt text shows every field at once.
TEST(ParseLogonOptions, Cases) {
  const ParseCase cases[] = {
      {"example logon", "Client=100;Sys=DEV;SysNum=0;Lang=E;",
       "Client=100;Sys=DEV;SysNum=0;Lang=E;Trace=0;Group=;MsgSvr=;Enabled=0;Default=0;Cap=;"},
      {"empty text gives enabled 0", "",
       "Client=;Sys=;SysNum=0;Lang=;Trace=0;Group=;MsgSvr=;Enabled=0;Default=0;Cap=;"},
      {"negative enabled is set", "Enabled=-1;Default=7;",
       "Client=;Sys=;SysNum=0;Lang=;Trace=0;Group=;MsgSvr=;Enabled=1;Default=1;Cap=;"},
      {"non-number enabled is not set", "Enabled=yes;Default=0;",
       "Client=;Sys=;SysNum=0;Lang=;Trace=0;Group=;MsgSvr=;Enabled=0;Default=0;Cap=;"},
      {"long group is cut and leaves the message server",
       "Group=ABCDEFGHIJKLMNOP;MsgSvr=msg.example;",
       "Client=;Sys=;SysNum=0;Lang=;Trace=0;Group=ABCDEFGHIJ;MsgSvr=msg.example;Enabled=0;"
       "Default=0;Cap=;"},
      {"numbers", "SysNum=12;Trace=-3;Client=1234;",
       "Client=123;Sys=;SysNum=12;Lang=;Trace=-3;Group=;MsgSvr=;Enabled=0;Default=0;Cap=;"},
      {"system number of three digits", "SysNum=123;",
       "Client=;Sys=;SysNum=123;Lang=;Trace=0;Group=;MsgSvr=;Enabled=0;Default=0;Cap=;"},
      {"refused cap, key inside a value", "Cap=Lang=X;",
       "Client=;Sys=;SysNum=0;Lang=X;Trace=0;Group=;MsgSvr=;Enabled=0;Default=0;Cap=;"},
      {"overflowing trace saturates", "Trace=99999999999999999999;",
       "Client=;Sys=;SysNum=0;Lang=;Trace=2147483647;Group=;MsgSvr=;Enabled=0;Default=0;Cap=;"},
  };
  for (const ParseCase& c : cases) {
    LogonParameters logon;
    InitLogonParameters(logon);
    EXPECT_EQ(logon.enabled, 1) << c.name;
    ParseLogonOptions(c.text, logon);
    char rebuilt[kOptionTextLimit + 1];
    BuildOptionText(logon, rebuilt, sizeof rebuilt);
    EXPECT_STREQ(rebuilt, c.rebuilt) << c.name;
  }
}

TEST(BuildOptionText, LongestValuesFitTheLogonRecord) {
  LogonParameters logon;
  InitLogonParameters(logon);
  std::strcpy(logon.client, "999");
  std::strcpy(logon.systemName, "ABC");
  logon.systemNumber = 99;
  std::strcpy(logon.language, "D");
  std::strcpy(logon.group, std::string(kGroupLimit, 'g').c_str());
  std::strcpy(logon.messageServer, std::string(kMessageServerLimit, 'm').c_str());
  std::strcpy(logon.cap, std::string(kCapLimit, 'c').c_str());
  char rebuilt[kOptionTextLimit + 1];
  BuildOptionText(logon, rebuilt, sizeof rebuilt);
  EXPECT_EQ(std::strlen(rebuilt), kOptionTextLimit);
  EXPECT_EQ(rebuilt[kOptionTextLimit - 1], ';');
}

}  // namespace
}  // namespace r3
