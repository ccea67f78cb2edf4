// What the display tests share: a window procedure that keeps every message it receives, in
// order, before DefWindowProcW handles it, and a message pump that runs until what a test awaits
// has happened (never for a fixed time: a loaded machine is slow).
#pragma once

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "platform/windows/windows.h"
#include "platform/windows/x11_input.h"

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

// Whether the procedure received the message (with this wParam, when one is given).
inline bool Heard(UINT message, WPARAM wParam = ~WPARAM{0}) {
  for (const MSG& m : Received())
    if (m.message == message && (wParam == ~WPARAM{0} || m.wParam == wParam)) return true;
  return false;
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

// Takes and dispatches the messages waiting now: those posted before a test asserts that nothing
// more came.
inline void Drain() {
  PumpUntil([] { return true; });
}

// Pumps until the X server shows the window.
inline bool PumpUntilShown(HWND window) {
  return PumpUntil([window] { return platform::test::XWindowViewable(window); });
}

}  // namespace display_test
