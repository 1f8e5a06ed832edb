// Process-wide state of the stand-in: what tests script and what they read
// back (win32_testing.h), and the bookkeeping of handles.
#pragma once

#include <windows.h>

#include <deque>
#include <set>
#include <string>
#include <vector>

#include "win32_testing.h"

namespace r3win32 {

struct State {
  std::deque<win32_testing::Step> script;
  std::vector<std::string> scriptErrors;
  int ignoredPresses = 0;
  std::vector<win32_testing::DialogRecord> dialogs;
  std::vector<win32_testing::MessageBoxRecord> messageBoxes;
  std::vector<UINT> beeps;
  std::set<HFILE> openFiles;
  long long freeDiskSpace = -1;  // bytes _lwrite may still write; -1: no limit
  int readsUntilFailure = 0;     // the _lread that fails, counted down; 0: none
  int liveBitmaps = 0;
};

State& GetState();

// Makes the arrow the calling thread's cursor and forgets the cursor changes.
void ResetCursors();

// Records a problem with the test's script (also printed, so that a failing
// test shows it).
void ScriptError(const std::string& message);

}  // namespace r3win32
