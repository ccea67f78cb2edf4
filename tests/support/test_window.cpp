// Shown test windows.
#include "support/test_window.h"

namespace test_support {

// Registers a window class, then creates and shows a window of it, returning null if creation
// fails; a class name already registered keeps its first procedure, whatever a later call passes.
HWND CreateShownTestWindow(const LPCWSTR class_name, const int width, const int height, const WNDPROC procedure) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = procedure;
  wc.lpszClassName = class_name;
  RegisterClassExW(&wc);  // fails harmlessly when the class exists
  const HWND window = CreateWindowExW(0, class_name, u"", WS_OVERLAPPEDWINDOW, 0, 0, width, height, nullptr, nullptr,
                                      nullptr, nullptr);
  if (window) ShowWindow(window, SW_SHOW);
  return window;
}

}  // namespace test_support
