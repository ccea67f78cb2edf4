// A main window for the binding tests that notes what the commands send to it (its procedure
// answers 0 and does nothing else) and what they post to it (taken from the queue unhandled).
// It stands in `ShellGlobals().MainWindow` while it lives.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <utility>
#include <vector>

#include "device/d3d/shell_globals.h"
#include "platform/windows/messages.h"
#include "platform/windows/window.h"

namespace bindings_test {

struct WindowMessage {
  UINT message = 0;
  WPARAM wparam = 0;
  LPARAM lparam = 0;
  bool operator==(const WindowMessage&) const = default;
};

inline void PrintTo(const WindowMessage& m, std::ostream* const out) {
  *out << "{0x" << std::hex << m.message << ", 0x" << m.wparam << ", 0x" << m.lparam << std::dec << "}";
}

class RecordingMainWindow {
 public:
  RecordingMainWindow() {
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = Procedure;
    window_class.lpszClassName = kClass;
    RegisterClassExW(&window_class);
    window_ = CreateWindowExW(0, kClass, u"", WS_POPUP, 0, 0, 64, 64, nullptr, nullptr, nullptr, nullptr);
    EXPECT_NE(window_, nullptr);
    kept_ = tovrane::ShellGlobals().MainWindow;
    tovrane::ShellGlobals().MainWindow = window_;
    TakePosted();
    Sent().clear();
    recording_ = true;
  }
  ~RecordingMainWindow() {
    tovrane::ShellGlobals().MainWindow = kept_;
    TakePosted();
    recording_ = false;
    DestroyWindow(window_);
    UnregisterClassW(kClass, nullptr);
    Sent().clear();
  }
  RecordingMainWindow(const RecordingMainWindow&) = delete;
  RecordingMainWindow& operator=(const RecordingMainWindow&) = delete;

  // The messages sent since the last call, oldest first.
  std::vector<WindowMessage> TakeSent() { return std::exchange(Sent(), {}); }
  // The messages waiting in the window's queue, oldest first, removed.
  std::vector<WindowMessage> TakePosted() const {
    std::vector<WindowMessage> posted;
    MSG msg{};
    while (PeekMessageW(&msg, window_, 0, 0, PM_REMOVE)) posted.push_back({msg.message, msg.wParam, msg.lParam});
    return posted;
  }

 private:
  static constexpr const char16_t* kClass = u"RecordingMainWindow";
  static inline bool recording_ = false;

  static std::vector<WindowMessage>& Sent() {
    static std::vector<WindowMessage> sent;
    return sent;
  }
  static LRESULT Procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message < WM_USER && message != WM_CLOSE && message != WM_COMMAND)
      return DefWindowProcW(window, message, wparam, lparam);
    if (recording_) Sent().push_back({message, wparam, lparam});
    return 0;
  }

  HWND window_ = nullptr;
  HWND kept_ = nullptr;
};

}  // namespace bindings_test
