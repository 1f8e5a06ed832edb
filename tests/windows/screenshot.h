// Screenshots in the Windows test programs: what a window shows on the
// screen, saved as a 24-bit BMP file.
#pragma once

#include <windows.h>

// Copies the screen area of window (frame included) into a BMP file at
// path; false when the capture or the file fails.
bool SaveWindowScreenshot(HWND window, const char* path);
