// The scripted user at work: takes the next step of the test's script and
// does it to the open dialog.
#pragma once

#include <windows.h>

namespace r3win32 {

// Does the next step to the dialog, or ends the dialog with -1 (and records
// why) when there is no step or the step cannot be done.
void TakeNextStep(HWND dialog);

}  // namespace r3win32
