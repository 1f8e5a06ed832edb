// Redirects one import of a loaded module to a function of the test
// program, so that a test sees the calls a DLL makes into Windows (the
// driver's beeps) while every other call goes to the real DLL.
#pragma once

#include <windows.h>

// Replaces module's import of function from dll (a name such as
// "user32.dll", any letter case) by replacement; returns the address it
// pointed to, or null when module has no such import.
void* ReplaceImport(HMODULE module, const char* dll, const char* function, void* replacement);
