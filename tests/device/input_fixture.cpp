// The input test window and its set-up.
#include "input_fixture.h"

#include "device/d3d/shell_globals.h"
#include "platform/windows/messages.h"

namespace input_test {
namespace {
LRESULT procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Instance() is null while the window is being created, before Initialize, and again while
  // windows are destroyed after Release, so those messages go straight to the default procedure.
  if (auto* input = tovrane::DIApplication::Instance(); input && input->OnRawInput(message, wParam, lParam)) return 0;
  return DefWindowProcW(window, message, wParam, lParam);
}
}  // namespace

void InputTest::SetUp() {
  platform::test::DestroyAllWindows();
  platform::test::ResetKeyboardState();
  platform::test::ResetThreadQueue();
  platform::test::ResetPads();
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = procedure;
  wc.lpszClassName = u"InputTestWindow";
  ASSERT_NE(RegisterClassExW(&wc), 0);
  window_ = CreateWindowExW(0, u"InputTestWindow", u"Input", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, nullptr, nullptr,
                            nullptr, nullptr);
  ASSERT_NE(window_, nullptr);
  ShowWindow(window_, SW_SHOW);
  tovrane::ShellGlobals().MainWindow = window_;  // as the shell fills it before starting input
  // Initialize picks up its window from the shell globals, so MainWindow has to be set first; the
  // next check confirms it took this one.
  ASSERT_EQ(tovrane::DIApplication::Initialize(), S_OK);
  ASSERT_EQ(In().window, window_);
  In().SetMouseDevice();
  In().SetKeyboardDevice();
  // Creating and showing the window leaves messages behind; they are handled here so that a test
  // starts with an empty queue.
  Drain();
}

void InputTest::TearDown() {
  // The input object goes before its window, so messages sent during destruction find no instance.
  tovrane::DIApplication::Release();
  tovrane::ShellGlobals().MainWindow = nullptr;
  platform::test::DestroyAllWindows();
  platform::test::ResetKeyboardState();
  platform::test::ResetPads();
}

void InputTest::Drain() {
  MSG msg;
  // The limit of 1000 ends the loop even if handling one message keeps posting another.
  for (int guard = 0; guard < 1000 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++guard) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

HRESULT InputTest::PollAt(double seconds) {
  // The running time is set by hand, so hold timers can be compared with exact values.
  In().running_time = seconds;
  return In().Poll(7);
}

}  // namespace input_test
