// A shown top-level window for tests (headless without a display), of a class registered on
// first use with the given procedure.
#pragma once

#include "platform/windows/windows.h"

namespace test_support {

HWND CreateShownTestWindow(LPCWSTR class_name, int width, int height, WNDPROC procedure = DefWindowProcW);

}  // namespace test_support
