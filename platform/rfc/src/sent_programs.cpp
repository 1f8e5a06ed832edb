// The record of programs sent, guarded for links used from several threads.
#include "sent_programs.h"

#include <mutex>

namespace rfcsim {
namespace {

// The newest programs are kept; a test looks at the few it just sent.
constexpr std::size_t kProgramsKept = 64;

struct SentPrograms {
  std::mutex mutex;
  std::vector<std::vector<std::string>> programs;
  unsigned forgotten = 0;  // programs dropped from the front
};

SentPrograms& State() {
  static SentPrograms state;
  return state;
}

}  // namespace

void RecordSentProgram(const std::vector<std::string>& source) {
  SentPrograms& state = State();
  std::lock_guard lock(state.mutex);
  try {
    if (state.programs.size() == kProgramsKept) {
      state.programs.erase(state.programs.begin());
      ++state.forgotten;
    }
    state.programs.push_back(source);
  } catch (...) {
    // Out of memory: the program is simply not recorded.
  }
}

void ForgetSentPrograms() {
  SentPrograms& state = State();
  std::lock_guard lock(state.mutex);
  state.programs.clear();
  state.forgotten = 0;
}

unsigned SentProgramCount() {
  SentPrograms& state = State();
  std::lock_guard lock(state.mutex);
  return state.forgotten + static_cast<unsigned>(state.programs.size());
}

bool SentProgramLine(unsigned program, unsigned line, std::string& text) {
  SentPrograms& state = State();
  std::lock_guard lock(state.mutex);
  if (program < state.forgotten) return false;
  program -= state.forgotten;
  if (program >= state.programs.size() || line >= state.programs[program].size()) return false;
  text = state.programs[program][line];
  return true;
}

}  // namespace rfcsim
