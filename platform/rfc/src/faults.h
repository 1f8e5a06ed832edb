// Faults that tests arm for a coming call, and the library's counters.
#pragma once

#include <string>

namespace rfcsim {

struct CallFault {
  enum class Kind { None, LoseLink, Raise, SystemFailure, ReplaceOutput };
  Kind kind = Kind::None;
  std::string exception;  // Raise
  std::string output{};   // ReplaceOutput: the lines, each ended by "\n"
};

// Counts one call on an open link and returns the fault armed for it.
CallFault NextCallFault();
// Counts one ItCreate / RfcOpen and says whether it is to fail.
bool NextItCreateFails();
bool NextOpenRefused();
// Counts a link that opened.
void CountLinkOpened();

void ArmLoseLink(unsigned n);
void ArmRaise(unsigned n, std::string exception);
void ArmSystemFailure(unsigned n);
void ArmReplaceOutput(unsigned n, std::string output);
void ArmItCreateFailure(unsigned n);
void ArmOpenRefusal(unsigned n);
void ResetFaults();

unsigned LinksOpened();
unsigned CallsMade();
unsigned ItCreatesMade();
unsigned OpensTried();

}  // namespace rfcsim
