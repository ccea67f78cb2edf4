// A window class for tests whose procedure writes every message it receives into a log.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/windows/windows.h"

namespace window_test {

struct Logged {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// Messages received, in order; procedures of the tests may answer some of them themselves.
std::vector<Logged>& Log();
std::vector<UINT> Messages(HWND window = nullptr);
std::function<LRESULT(HWND, UINT, WPARAM, LPARAM, bool&)>& Handler();

inline constexpr const char16_t* kClass = u"LoggingWindow";

// Every window, class, queue, key state and script is cleared, and the logging class registered.
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // A visible, active top-level window with a client area of 640 x 480.
  HWND MakeWindow(DWORD style = WS_OVERLAPPEDWINDOW, HWND parent = nullptr);
  // Takes out and dispatches everything waiting; answers the messages taken, in order.
  std::vector<MSG> Drain(bool translate = false);
};

}  // namespace window_test
