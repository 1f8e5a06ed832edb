// The exported test hooks of rfc_testing.h.
#include <string>

#include "faults.h"
#include "internal_tables.h"
#include "links.h"
#include "rfc_testing.h"

extern "C" {

void RFC_CALLCONV RfcTestReset(void) { rfcsim::ResetFaults(); }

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

void RFC_CALLCONV RfcTestFailItCreate(unsigned int n) { rfcsim::ArmItCreateFailure(n); }

void RFC_CALLCONV RfcTestRefuseOpen(unsigned int n) { rfcsim::ArmOpenRefusal(n); }

unsigned int RFC_CALLCONV RfcTestLinksOpened(void) { return rfcsim::LinksOpened(); }

unsigned int RFC_CALLCONV RfcTestCallsMade(void) { return rfcsim::CallsMade(); }

unsigned int RFC_CALLCONV RfcTestOpenLinks(void) {
  return static_cast<unsigned>(rfcsim::OpenLinkCount());
}

unsigned int RFC_CALLCONV RfcTestLiveTables(void) {
  return static_cast<unsigned>(rfcsim::LiveTableCount());
}

}  // extern "C"
