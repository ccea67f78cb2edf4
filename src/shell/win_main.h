// The program's entry point: start-up, the message loop, shutdown.
#pragma once

#include <string>

#include "platform/kernel/types.h"

// Always returns 0.
int WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR command_line, int show);

namespace tovrane::shell {
// True when the system's Direct3D 9 library offers "Direct3DCreate9On12Ex".
bool ProbeDirect3D9On12();
// The save-source folder of the program's import source (empty without one).
std::u16string ImportSourceFolder();
}  // namespace tovrane::shell
