// librfc32.dll's links under Wine: a program run through the server that
// the test script started (tables there and back), RfcOpen without a
// server, and a server that breaks off or answers nonsense, which this
// program plays itself on a socket of its own.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "check_count.h"
#include "check_main.h"
#include "demo_logons.h"
#include "rfc_api.h"
#include "rfc_testing.h"

namespace {

using check_count::Check;



RFC_HANDLE Open(const char* host, const char* password) {
  RFC_CONNOPT_R3 r3{};
  r3.hostname = const_cast<char*>(host);
  RFC_OPTIONS options{};
  options.destination = const_cast<char*>("DEV");
  options.connopt = &r3;
  options.client = const_cast<char*>("100");
  options.user = const_cast<char*>("demo");
  options.password = const_cast<char*>(password);
  options.language = const_cast<char*>("D");
  return RfcOpen(&options);
}

std::string LastMessage() {
  RFC_ERROR_INFO info;
  RfcLastError(&info);
  return std::string(info.key) + ": " + info.message;
}

RFC_RC Ping(RFC_HANDLE handle) {
  RFC_PARAMETER none[1] = {};
  RFC_TABLE noTables[1] = {};
  char* exception = nullptr;
  return RfcCallReceive(handle, "RFCPING", none, none, noTables, &exception);
}

void CheckFetchThroughServer(const char* system) {
  RFC_HANDLE wrong = Open(system, "wrong");
  Check(wrong == RFC_HANDLE_NULL, "wrong password: no handle");
  Check(LastMessage().rfind("RFC_ERROR_LOGON_FAILURE", 0) == 0, "wrong password: %s",
        LastMessage().c_str());

  RFC_HANDLE handle = Open(system, r3test::kDemo.password);
  Check(handle != RFC_HANDLE_NULL, "logon: a handle (%s)", LastMessage().c_str());
  if (handle == RFC_HANDLE_NULL) return;
  const char* program[] = {"REPORT zrfctest.", "FORM getdata TABLES datatab STRUCTURE zqdtab1024.",
                           "  datatab-text = '3:ABC:'.", "  APPEND datatab.",
                           "  datatab-text = sy-langu.", "  APPEND datatab.", "ENDFORM."};
  ITAB_H source = ItCreate("KVR_GETDATA_SOURCE", 72, 0, 0);
  ITAB_H data = ItCreate("KVR_DATA", 1024, 0, 0);
  for (const char* line : program) std::memcpy(ItAppLine(source), line, std::strlen(line));
  RFC_TABLE tables[3] = {};
  tables[0].name = "KVR_GETDATA_SOURCE";
  tables[0].nlen = 18;
  tables[0].leng = 72;
  tables[0].ithandle = source;
  tables[1].name = "KVR_DATA";
  tables[1].nlen = 8;
  tables[1].leng = 1024;
  tables[1].ithandle = data;
  RFC_PARAMETER none[1] = {};
  char* exception = nullptr;
  RFC_RC rc = RfcCallReceive(handle, "Z_KVR_FETCH_DATA", none, none, tables, &exception);
  Check(rc == RFC_OK, "fetch: rc 0, got %d (%s)", rc, LastMessage().c_str());
  Check(ItFill(data) == 2, "fetch: 2 lines, got %u", ItFill(data));
  if (ItFill(data) == 2) {
    const char* first = static_cast<const char*>(ItGetLine(data, 1));
    const char* second = static_cast<const char*>(ItGetLine(data, 2));
    Check(std::strncmp(first, "3:ABC:", 6) == 0 && first[6] == ' ' && first[1023] == ' ',
          "fetch: line 1 is 3:ABC: padded to 1024");
    Check(second[0] == 'D' && second[1] == ' ', "fetch: line 2 is the logon language D");
  }
  // 70,000 lines of 1024 characters: a reply larger than one frame of the
  // link protocol, which comes in parts.
  ItFree(source);
  const char* big[] = {"REPORT zrfctest.", "FORM getdata TABLES datatab STRUCTURE zqdtab1024.",
                       "  DO 70000 TIMES.", "    datatab-text = sy-index.", "    APPEND datatab.",
                       "  ENDDO.", "ENDFORM."};
  for (const char* line : big) std::memcpy(ItAppLine(source), line, std::strlen(line));
  rc = RfcCallReceive(handle, "Z_KVR_FETCH_DATA", none, none, tables, &exception);
  Check(rc == RFC_OK, "reply in parts: rc 0, got %d (%s)", rc, LastMessage().c_str());
  Check(ItFill(data) == 70000, "reply in parts: 70000 lines, got %u", ItFill(data));
  if (ItFill(data) == 70000) {
    std::string last(static_cast<const char*>(ItGetLine(data, 70000)), 1024);
    // A number moved into a text field stands at its right end, before the
    // place of its sign.
    Check(last.find_first_not_of(' ') == 1018 && last.compare(1018, 6, "70000 ") == 0,
          "reply in parts: the last line holds 70000");
  }
  ItFree(data);  // the tables travel both ways: the next call sends no output lines
  Check(RfcCallReceive(handle, "Z_NO_SUCH_MODULE", none, none, tables, &exception) ==
            RFC_SYS_EXCEPTION,
        "unknown module: rc 3");
  Check(LastMessage().rfind("FU_NOT_FOUND", 0) == 0, "unknown module: %s", LastMessage().c_str());
  Check(Ping(handle) == RFC_OK, "ping after a failed call: rc 0");
  // The test hooks act on this side of the link, in the DLL.
  RfcTestLoseLinkAtCall(2);
  Check(Ping(handle) == RFC_OK, "armed fault: call 1 passes");
  Check(Ping(handle) == RFC_FAILURE, "armed fault: call 2 loses the link");
  Check(Ping(handle) == RFC_FAILURE, "armed fault: the link stays dead");
  RfcClose(handle);
  Check(Ping(handle) == RFC_FAILURE, "ping on a closed handle: rc 1");
  ItDelete(source);
  ItDelete(data);
}

// A server that takes the logon and then misbehaves as told.
enum class Misbehaviour { HangsUp, Garbles, Oversizes, StallsMidFrame, StallsInLogon, EndsTheLink, RefusesTheLink };

// The frame of an Ended message with reason.
std::string EndedFrame(const std::string& reason) {
  auto u32 = [](std::size_t value) {
    std::string out;
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    return out;
  };
  return u32(5 + reason.size()) + '\7' + u32(reason.size()) + reason;
}

struct FakeServer {
  SOCKET listener = INVALID_SOCKET;
  int port = 0;
  Misbehaviour next = Misbehaviour::HangsUp;
};

bool ReadExact(SOCKET s, char* buffer, int length) {
  while (length > 0) {
    int n = recv(s, buffer, length, 0);
    if (n <= 0) return false;
    buffer += n;
    length -= n;
  }
  return true;
}

// Reads one frame of the client and drops its body.
bool SkipFrame(SOCKET s) {
  unsigned char header[4];
  if (!ReadExact(s, reinterpret_cast<char*>(header), 4)) return false;
  unsigned length = header[0] | header[1] << 8 | header[2] << 16 | unsigned(header[3]) << 24;
  std::string body(length, '\0');
  return ReadExact(s, body.data(), static_cast<int>(length));
}

DWORD WINAPI ServeOne(void* argument) {
  auto* server = static_cast<FakeServer*>(argument);
  SOCKET s = accept(server->listener, nullptr, nullptr);
  if (s == INVALID_SOCKET) return 1;
  const char accepted[] = {2, 0, 0, 0, 2, 1};  // OpenReply, accepted
  char sink[64];
  // A stalling server waits for the client to give up, but no longer than
  // 25 s, so that a client without a timeout fails the check, not the run.
  DWORD patience = 25000;
  setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&patience), sizeof patience);
  if (server->next == Misbehaviour::RefusesTheLink) {
    std::string ended = EndedFrame("the server serves at most 2 links at a time");
    send(s, ended.data(), static_cast<int>(ended.size()), 0);
    SkipFrame(s);
    shutdown(s, SD_BOTH);
    closesocket(s);
    return 0;
  }
  if (server->next == Misbehaviour::StallsInLogon) {
    if (SkipFrame(s) && send(s, accepted, 4, 0) == 4) {
      while (recv(s, sink, sizeof sink, 0) > 0) {
      }
    }
    closesocket(s);
    return 0;
  }
  if (SkipFrame(s) && send(s, accepted, sizeof accepted, 0) == sizeof accepted && SkipFrame(s)) {
    if (server->next == Misbehaviour::Garbles) {
      const char garbled[] = {3, 0, 0, 0, 4, 9, 9};  // a CallReply cut short
      send(s, garbled, sizeof garbled, 0);
    } else if (server->next == Misbehaviour::Oversizes) {
      const char oversized[] = {char(0xF0), char(0xFF), char(0xFF), char(0xFF), 4};
      send(s, oversized, sizeof oversized, 0);
    } else if (server->next == Misbehaviour::EndsTheLink) {
      std::string ended = EndedFrame("the link was idle for more than 600 s");
      send(s, ended.data(), static_cast<int>(ended.size()), 0);
    } else if (server->next == Misbehaviour::StallsMidFrame) {
      const char begun[] = {20, 0, 0, 0, 4, 0};  // 2 of 24 bytes of a CallReply
      send(s, begun, sizeof begun, 0);
      while (recv(s, sink, sizeof sink, 0) > 0) {
      }  // until the client gives up and closes the link
    }
  }
  shutdown(s, SD_BOTH);
  closesocket(s);
  return 0;
}

void CheckBrokenServers() {
  FakeServer server;
  server.listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int size = sizeof addr;
  if (bind(server.listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      listen(server.listener, 4) != 0 ||
      getsockname(server.listener, reinterpret_cast<sockaddr*>(&addr), &size) != 0) {
    Check(false, "fake server: cannot listen");
    return;
  }
  std::string variable = "R3SIM_SERVER=127.0.0.1:" + std::to_string(ntohs(addr.sin_port));
  _putenv(variable.c_str());
  // split: RfcCall alone, which must fail itself rather than leave the
  // failure to RfcReceive.
  // A stalled reply is given up after the frame timeout, set short here
  // (the default is 30 s): the call must take at least that long, so that
  // it was the timeout and not a closed connection that ended it.
  _putenv("R3SIM_FRAME_TIMEOUT_MS=1500");
  const struct {
    Misbehaviour how;
    const char* what;
    bool split;
  } cases[] = {{Misbehaviour::HangsUp, "server hangs up", false},
               {Misbehaviour::Garbles, "server sends a cut reply", true},
               {Misbehaviour::Oversizes, "server announces a 4 GiB reply", false},
               {Misbehaviour::StallsMidFrame, "server stops in the middle of a reply", false},
               {Misbehaviour::EndsTheLink, "server ends the link and says why", false}};
  for (const auto& c : cases) {
    server.next = c.how;
    HANDLE thread = CreateThread(nullptr, 0, ServeOne, &server, 0, nullptr);
    RFC_HANDLE handle = Open("/any/system.db", "demo");
    Check(handle != RFC_HANDLE_NULL, "%s: the logon is taken (%s)", c.what, LastMessage().c_str());
    RFC_TABLE noTables[1] = {};
    DWORD start = GetTickCount();
    RFC_RC rc = c.split ? RfcCall(handle, "RFCPING", nullptr, noTables) : Ping(handle);
    DWORD took = GetTickCount() - start;
    Check(rc == RFC_FAILURE, "%s: the call gives rc 1", c.what);
    if (c.how == Misbehaviour::StallsMidFrame) {
      Check(took >= 1400 && took < 20000, "%s: given up after the frame timeout, took %lu ms",
            c.what, static_cast<unsigned long>(took));
      Check(LastMessage().find("stopped for more than 1500 ms") != std::string::npos, "%s: %s",
            c.what, LastMessage().c_str());
    }
    if (c.how == Misbehaviour::EndsTheLink) {
      Check(LastMessage().find("the server ended the link: the link was idle for more than 600 s") !=
                std::string::npos,
            "%s: %s", c.what, LastMessage().c_str());
    }
    Check(LastMessage().rfind("RFC_ERROR_COMMUNICATION", 0) == 0, "%s: %s", c.what,
          LastMessage().c_str());
    Check(Ping(handle) == RFC_FAILURE, "%s: the link stays dead", c.what);
    RfcClose(handle);
    WaitForSingleObject(thread, 10000);
    CloseHandle(thread);
  }
  server.next = Misbehaviour::StallsInLogon;
  HANDLE thread = CreateThread(nullptr, 0, ServeOne, &server, 0, nullptr);
  DWORD start = GetTickCount();
  Check(Open("/any/system.db", "demo") == RFC_HANDLE_NULL, "logon reply stalls: no handle");
  DWORD took = GetTickCount() - start;
  Check(took >= 1400 && took < 20000, "logon reply stalls: given up after %lu ms",
        static_cast<unsigned long>(took));
  Check(LastMessage().find("broke off the logon (no reply for 1500 ms)") != std::string::npos,
        "logon reply stalls: %s",
        LastMessage().c_str());
  WaitForSingleObject(thread, 10000);
  CloseHandle(thread);
  server.next = Misbehaviour::RefusesTheLink;
  thread = CreateThread(nullptr, 0, ServeOne, &server, 0, nullptr);
  Check(Open("/any/system.db", "demo") == RFC_HANDLE_NULL, "link refused: no handle");
  Check(LastMessage().find("refused the link: the server serves at most 2 links at a time") != std::string::npos,
        "link refused: %s", LastMessage().c_str());
  WaitForSingleObject(thread, 10000);
  CloseHandle(thread);
  _putenv("R3SIM_FRAME_TIMEOUT_MS=");
  closesocket(server.listener);
  // Nobody listens on that port any more.
  Check(Open("/any/system.db", "demo") == RFC_HANDLE_NULL, "closed port: no handle");
  Check(LastMessage().find("did not answer") != std::string::npos, "closed port: %s",
        LastMessage().c_str());
  _putenv("R3SIM_SERVER=");
  Check(Open("/any/system.db", "demo") == RFC_HANDLE_NULL, "no server set: no handle");
  Check(LastMessage().find("R3SIM_SERVER") != std::string::npos, "no server set: %s",
        LastMessage().c_str());
}

}  // namespace

const char* const check_main::kProgram = "rfc_link_check";

void check_main::RunChecks(const char* system) {
  WSADATA data;
  WSAStartup(MAKEWORD(2, 2), &data);
  CheckFetchThroughServer(system);
  CheckBrokenServers();
}
