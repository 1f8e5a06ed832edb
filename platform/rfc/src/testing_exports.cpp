// The exported test hooks of rfc_testing.h.
#include <string>

#include "faults.h"
#include "internal_tables.h"
#include "links.h"
#include "rfc_testing.h"
#include "sent_programs.h"

extern "C" {

void RFC_CALLCONV RfcTestReset(void) {
  rfcsim::ResetFaults();
  rfcsim::ForgetSentPrograms();
}

void RFC_CALLCONV RfcTestLoseLinkAtCall(unsigned int n) { rfcsim::ArmLoseLink(n); }

void RFC_CALLCONV RfcTestRaiseAtCall(unsigned int n, const char* exception) {
  try {
    std::string name = exception != nullptr ? exception : "";
    if (name.size() > 127) name.resize(127);
    rfcsim::ArmRaise(n, std::move(name));
  } catch (...) {
    // Out of memory while arming: the fault is simply not armed.
  }
}

void RFC_CALLCONV RfcTestSystemFailureAtCall(unsigned int n) { rfcsim::ArmSystemFailure(n); }

void RFC_CALLCONV RfcTestReplaceOutputAtCall(unsigned int n, const char* output) {
  try {
    rfcsim::ArmReplaceOutput(n, output != nullptr ? output : "");
  } catch (...) {
    // Out of memory while arming: the fault is simply not armed.
  }
}

void RFC_CALLCONV RfcTestFailItCreate(unsigned int n) { rfcsim::ArmItCreateFailure(n); }

void RFC_CALLCONV RfcTestRefuseOpen(unsigned int n) { rfcsim::ArmOpenRefusal(n); }

unsigned int RFC_CALLCONV RfcTestLinksOpened(void) { return rfcsim::LinksOpened(); }

unsigned int RFC_CALLCONV RfcTestCallsMade(void) { return rfcsim::CallsMade(); }

unsigned int RFC_CALLCONV RfcTestItCreatesMade(void) { return rfcsim::ItCreatesMade(); }

unsigned int RFC_CALLCONV RfcTestOpensTried(void) { return rfcsim::OpensTried(); }

unsigned int RFC_CALLCONV RfcTestOpenLinks(void) {
  return static_cast<unsigned>(rfcsim::OpenLinkCount());
}

unsigned int RFC_CALLCONV RfcTestLiveTables(void) {
  return static_cast<unsigned>(rfcsim::LiveTableCount());
}

unsigned int RFC_CALLCONV RfcTestProgramsSent(void) { return rfcsim::SentProgramCount(); }

int RFC_CALLCONV RfcTestProgramLine(unsigned int program, unsigned int line, char* dest) {
  std::string text;
  if (dest == nullptr || !rfcsim::SentProgramLine(program, line, text)) return 0;
  std::size_t length = text.size() < 72 ? text.size() : 72;
  text.copy(dest, length);
  dest[length] = '\0';
  return 1;
}

}  // extern "C"
