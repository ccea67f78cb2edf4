// What the display tests share: a window procedure that keeps every message it receives, in
// order, before DefWindowProcW handles it, and a message pump that runs for a while.
#pragma once

#include <chrono>
#include <functional>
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

// Takes and dispatches messages until `done` answers true, or false when the deadline passed
// first: the X server answers asynchronously and a loaded machine may be slow, so the deadline is
// generous and only ever reached by a failure.
inline bool PumpUntil(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(30)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  MSG msg;
  for (;;) {
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::yield();
  }
}

}  // namespace display_test
