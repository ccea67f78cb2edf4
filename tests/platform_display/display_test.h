// What the display tests share: a window procedure that keeps every message it receives, in
// order, before DefWindowProcW handles it, and a message pump that runs for a while.
#pragma once

#include <chrono>
#include <thread>
#include <vector>

#include "platform/windows/windows.h"

namespace display_test {

inline std::vector<MSG>& Received() {
  static std::vector<MSG> list;
  return list;
}

inline LRESULT RecordingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  MSG m{};
  m.hwnd = window;
  m.message = message;
  m.wParam = wParam;
  m.lParam = lParam;
  Received().push_back(m);
  return DefWindowProcW(window, message, wParam, lParam);
}

// Takes and dispatches messages for a while: the X server answers asynchronously.
inline void Pump(std::chrono::milliseconds duration) {
  const auto end = std::chrono::steady_clock::now() + duration;
  MSG msg;
  while (std::chrono::steady_clock::now() < end) {
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

}  // namespace display_test
