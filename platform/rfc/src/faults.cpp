// Armed faults and counters. Each fault is kept as the absolute number of
// the event it hits, so several can be armed at once (a test that loses the
// link at calls 1 and 3 arms both before it starts).
#include "faults.h"

#include <map>
#include <mutex>
#include <set>

namespace rfcsim {
namespace {

struct FaultState {
  std::mutex mutex;
  unsigned callsMade = 0;
  unsigned linksOpened = 0;
  unsigned itCreates = 0;
  unsigned opens = 0;
  std::map<unsigned, CallFault> callFaults;
  std::set<unsigned> itCreateFailures;
  std::set<unsigned> openRefusals;
};

FaultState& State() {
  static FaultState* state = new FaultState;  // outlives every static destructor
  return *state;
}

bool TakeArmed(std::set<unsigned>& armed, unsigned& counter) {
  ++counter;
  return armed.erase(counter) > 0;
}

}  // namespace

CallFault NextCallFault() {
  FaultState& state = State();
  std::lock_guard lock(state.mutex);
  ++state.callsMade;
  auto found = state.callFaults.find(state.callsMade);
  if (found == state.callFaults.end()) return {};
  CallFault fault = std::move(found->second);
  state.callFaults.erase(found);
  return fault;
}

bool NextItCreateFails() {
  FaultState& state = State();
  std::lock_guard lock(state.mutex);
  return TakeArmed(state.itCreateFailures, state.itCreates);
}

bool NextOpenRefused() {
  FaultState& state = State();
  std::lock_guard lock(state.mutex);
  return TakeArmed(state.openRefusals, state.opens);
}

void CountLinkOpened() {
  FaultState& state = State();
  std::lock_guard lock(state.mutex);
  ++state.linksOpened;
}

void ArmLoseLink(unsigned n) {
  if (n == 0) return;
  FaultState& state = State();
  std::lock_guard lock(state.mutex);
  state.callFaults[state.callsMade + n] = CallFault{CallFault::Kind::LoseLink, {}, {}};
}

void ArmRaise(unsigned n, std::string exception) {
  if (n == 0) return;
  FaultState& state = State();
  std::lock_guard lock(state.mutex);
  state.callFaults[state.callsMade + n] = CallFault{CallFault::Kind::Raise, std::move(exception), {}};
}

void ArmSystemFailure(unsigned n) {
  if (n == 0) return;
  FaultState& state = State();
  std::lock_guard lock(state.mutex);
  state.callFaults[state.callsMade + n] = CallFault{CallFault::Kind::SystemFailure, "SYSTEM_FAILURE", {}};
}

void ArmOutputReplacement(unsigned n, std::vector<std::string> lines) {
  if (n == 0) return;
  FaultState& state = State();
  std::lock_guard lock(state.mutex);
  CallFault fault{CallFault::Kind::ReplaceOutput, {}, std::move(lines)};
  state.callFaults[state.callsMade + n] = std::move(fault);
}

void ArmItCreateFailure(unsigned n) {
  if (n == 0) return;
  FaultState& state = State();
  std::lock_guard lock(state.mutex);
  state.itCreateFailures.insert(state.itCreates + n);
}

void ArmOpenRefusal(unsigned n) {
  if (n == 0) return;
  FaultState& state = State();
  std::lock_guard lock(state.mutex);
  state.openRefusals.insert(state.opens + n);
}

void ResetFaults() {
  FaultState& state = State();
  std::lock_guard lock(state.mutex);
  state.callsMade = 0;
  state.linksOpened = 0;
  state.itCreates = 0;
  state.opens = 0;
  state.callFaults.clear();
  state.itCreateFailures.clear();
  state.openRefusals.clear();
}

unsigned LinksOpened() {
  FaultState& state = State();
  std::lock_guard lock(state.mutex);
  return state.linksOpened;
}

unsigned CallsMade() {
  FaultState& state = State();
  std::lock_guard lock(state.mutex);
  return state.callsMade;
}

}  // namespace rfcsim

namespace rfcsim {

unsigned ItCreatesMade() {
  FaultState& state = State();
  std::lock_guard lock(state.mutex);
  return state.itCreates;
}

unsigned OpensTried() {
  FaultState& state = State();
  std::lock_guard lock(state.mutex);
  return state.opens;
}

}  // namespace rfcsim
