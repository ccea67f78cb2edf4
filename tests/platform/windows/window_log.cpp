// The logging window class shared by the window-layer tests.
#include "window_log.h"

namespace window_test {
namespace {
// Gives the window tests a window class that records its messages and a fixture that starts each
// test from a clean state. A message is logged first and then offered to the test's Handler(),
// whose result counts only if it sets handled; otherwise DefWindowProcW answers. Log() and
// Handler() are shared by all logging windows, so SetUp resets both.
LRESULT logging_procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Log().push_back({window, message, wParam, lParam});
  bool handled = false;
  if (Handler()) {
    const LRESULT result = Handler()(window, message, wParam, lParam, handled);
    if (handled) return result;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}
}  // namespace

std::vector<Logged>& Log() {
  static std::vector<Logged> log;
  return log;
}

std::vector<UINT> Messages(HWND window) {
  std::vector<UINT> list;
  for (const auto& m : Log())
    if (!window || m.window == window) list.push_back(m.message);
  return list;
}

std::function<LRESULT(HWND, UINT, WPARAM, LPARAM, bool&)>& Handler() {
  static std::function<LRESULT(HWND, UINT, WPARAM, LPARAM, bool&)> handler;
  return handler;
}

void WindowTest::SetUp() {
  platform::test::DestroyAllWindows();
  platform::test::ResetKeyboardState();
  platform::test::ClearMessageBoxes();
  platform::test::ClearPopupMenuScript();
  platform::test::ClearShellExecuteCalls();
  // Cleared after the old windows are destroyed, because their last messages would be logged too.
  Log().clear();
  Handler() = nullptr;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = logging_procedure;
  wc.cbWndExtra = 16;
  wc.lpszClassName = kClass;
  ASSERT_NE(RegisterClassExW(&wc), 0);
  Drain();
}

void WindowTest::TearDown() {
  // Dropped before the windows are destroyed: a handler may hold references to locals of the
  // finished test, and destruction still sends messages through the procedure.
  Handler() = nullptr;
  platform::test::DestroyAllWindows();
  platform::test::ResetKeyboardState();
}

HWND WindowTest::MakeWindow(DWORD style, HWND parent) {
  RECT rect{0, 0, 640, 480};
  // Grows the wanted client area by the frame. The left and top may become negative, so the outer
  // size is taken as a difference.
  AdjustWindowRectEx(&rect, style, FALSE, 0);
  HWND window = CreateWindowExW(0, kClass, u"Test", style, 100, 50, rect.right - rect.left, rect.bottom - rect.top,
                                parent, nullptr, nullptr, nullptr);
  EXPECT_NE(window, nullptr);
  ShowWindow(window, SW_SHOW);
  return window;
}

std::vector<MSG> WindowTest::Drain(bool translate) {
  std::vector<MSG> taken;
  MSG msg;
  // The limit ends the loop if messages keep coming, such as a WM_PAINT for a window that is never
  // validated.
  for (int guard = 0; guard < 1000 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++guard) {
    // WM_QUIT belongs to no window, so it is recorded but not dispatched, and the loop carries on
    // with what lies behind it.
    if (msg.message == WM_QUIT) {
      taken.push_back(msg);
      continue;
    }
    taken.push_back(msg);
    if (translate) TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return taken;
}

}  // namespace window_test
