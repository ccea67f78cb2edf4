// Windows with a real screen: run under a virtual X server by the test command.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <vector>

#include "platform/d3d9/d3d9.h"
#include "platform/gdi/gdi.h"
#include "platform/windows/window_present.h"
#include "platform/windows/windows.h"
#include "platform_display/display_test.h"

namespace {
using display_test::Received;
using display_test::Heard;
using display_test::PumpUntil;
using display_test::RecordingProcedure;

// Checks that windows reach a real screen and that SDL events come back as window messages. The
// fixture shows one window with a 320 x 240 client area, waits for the X server and clears the
// shared record of messages. The tests then push events, present frames or draw through a Direct3D
// 9 device, and read back the pixels, the window's state or the recorded messages. The X server
// works asynchronously, so results that depend on it are polled with PumpUntil, which also
// dispatches the messages that bring them about.
class Screen : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!platform::DisplayAvailable()) GTEST_SKIP() << "no display";
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = RecordingProcedure;
    wc.lpszClassName = u"ScreenTest";
    ASSERT_NE(RegisterClassExW(&wc), 0);
    // The wanted client size; AdjustWindowRectEx grows it by the frame and caption, with FALSE
    // because this window has no menu bar.
    RECT rect{0, 0, 320, 240};
    AdjustWindowRectEx(&rect, WS_CAPTION | WS_SYSMENU, FALSE, 0);
    window = CreateWindowExW(0, u"ScreenTest", u"zerin screen test", WS_CAPTION | WS_SYSMENU, 40, 40,
                             rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    ShowWindow(window, SW_SHOW);
    ASSERT_TRUE(display_test::PumpUntilShown(window));
    Received().clear();
  }
  void TearDown() override { platform::test::DestroyAllWindows(); }


  HWND window = nullptr;
};
}  // namespace

TEST_F(Screen, ARealWindowIsCreatedShownAndSized) {
  EXPECT_TRUE(platform::WindowHasScreen(window));
  EXPECT_TRUE(IsWindowVisible(window));
  RECT client{};
  GetClientRect(window, &client);
  EXPECT_EQ(client.right, 320);
  EXPECT_EQ(client.bottom, 240);
  EXPECT_GT(GetSystemMetrics(SM_CXSCREEN), 0);
  DEVMODEW mode{};
  EXPECT_TRUE(EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &mode));
  // Two ways of asking for the screen's width must agree; the cast avoids comparing signed with
  // unsigned.
  EXPECT_EQ(static_cast<int>(mode.dmPelsWidth), GetSystemMetrics(SM_CXSCREEN));
}

TEST_F(Screen, ASyntheticKeyEventThroughSdlArrivesAsKeyMessagesAndARawRecord) {
  // RIDEV_INPUTSINK delivers raw input even when the window is not in the foreground, and it
  // requires a target window.
  const RAWINPUTDEVICE keyboard{HID_USAGE_PAGE_GENERIC, HID_USAGE_GENERIC_KEYBOARD, RIDEV_INPUTSINK, window};
  ASSERT_TRUE(RegisterRawInputDevices(&keyboard, 1, sizeof keyboard));
  // Keypad Enter shares its virtual key and scan code with the main Enter key; only the extended
  // mark tells them apart, so this key shows whether the mark survives.
  platform::test::PushKeyEvent(window, 88 /* keypad Enter */, true);
  platform::test::PushKeyEvent(window, 88, false);
  ASSERT_TRUE(PumpUntil([] { return Heard(WM_KEYDOWN) && Heard(WM_INPUT); }));
  // These point into the list that the window procedure appends to. No message may be dispatched
  // while they are in use, since growth could move the elements.
  const MSG* down = nullptr;
  const MSG* raw = nullptr;
  for (const auto& m : Received()) {
    if (m.message == WM_KEYDOWN && !down) down = &m;
    // The first record is the press; the release makes a record of its own, with other flags.
    if (m.message == WM_INPUT && !raw) raw = &m;
  }
  ASSERT_NE(down, nullptr);
  EXPECT_EQ(down->wParam, VK_RETURN);
  // Bits 16 to 23 of lParam hold the scan code and bit 24 the extended mark: 0x011C0001 gives 0x1C
  // and 1.
  EXPECT_EQ((down->lParam >> 16) & 0xFF, 0x1C);
  EXPECT_EQ((down->lParam >> 24) & 1, 1);
  ASSERT_NE(raw, nullptr);
  RAWINPUT record{};
  UINT size = sizeof record;
  ASSERT_NE(GetRawInputData(reinterpret_cast<HRAWINPUT>(raw->lParam), RID_INPUT, &record, &size,
                            sizeof(RAWINPUTHEADER)),
            static_cast<UINT>(-1));
  EXPECT_EQ(record.data.keyboard.MakeCode, 0x1C);
  // The press flag is zero, so equality with RI_KEY_E0 says both that the key is extended and that
  // it went down.
  EXPECT_EQ(record.data.keyboard.Flags, RI_KEY_E0);
  // Removal requires a null target. The registration is not tied to the fixture, so it is undone
  // before the window goes.
  const RAWINPUTDEVICE remove{HID_USAGE_PAGE_GENERIC, HID_USAGE_GENERIC_KEYBOARD, RIDEV_REMOVE, nullptr};
  RegisterRawInputDevices(&remove, 1, sizeof remove);
}

TEST_F(Screen, APresentedFrameReadsBackScaledToTheClientArea) {
  // 64 x 48 pixels in four quadrants: red, green, blue, white; alpha is ignored.
  const int w = 64, h = 48;
  std::vector<std::uint32_t> frame(static_cast<std::size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const bool right = x >= w / 2, bottom = y >= h / 2;
      // The alpha bytes differ on purpose, 0x00 and 0x12; both must read back as 0xFF.
      frame[static_cast<std::size_t>(y) * w + x] =
          bottom ? (right ? 0x00FFFFFFu : 0x120000FFu) : (right ? 0x0000FF00u : 0x00FF0000u);
    }
  ASSERT_TRUE(platform::PresentWindowFrame(window, frame.data(), w, h, w * 4));
  ASSERT_TRUE(PumpUntil([this] { return platform::test::PresentedFrameCount(window) >= 1; }));
  std::vector<std::uint32_t> shown;
  int sw = 0, sh = 0;
  ASSERT_TRUE(platform::test::ReadWindowFrame(window, shown, sw, sh));
  ASSERT_EQ(sw, 320);
  ASSERT_EQ(sh, 240);
  auto at = [&](int x, int y) { return shown[static_cast<std::size_t>(y) * sw + x]; };
  // The frame is enlarged five times, so (80, 60) shows source pixel (16, 12), the middle of the
  // red quadrant. The middles stay clear of the borders, where scaling may blend colours.
  EXPECT_EQ(at(80, 60), 0xFFFF0000u);
  EXPECT_EQ(at(240, 60), 0xFF00FF00u);
  EXPECT_EQ(at(80, 180), 0xFF0000FFu);
  EXPECT_EQ(at(240, 180), 0xFFFFFFFFu);
  // One call counts as one frame, even after messages have been pumped.
  EXPECT_EQ(platform::test::PresentedFrameCount(window), 1);
}

TEST_F(Screen, ResizingTheWindowResizesItsScreen) {
  // 400 x 300 is the outer size. The client area is smaller by the frame and caption, so the
  // expected size is asked for and not written as a constant.
  SetWindowPos(window, nullptr, 0, 0, 400, 300, SWP_NOMOVE | SWP_NOZORDER);
  const std::uint32_t pixel = 0x00336699u;
  std::vector<std::uint32_t> shown;
  int sw = 0, sh = 0;
  RECT client{};
  GetClientRect(window, &client);
  // The screen follows once the X server has resized the window.
  EXPECT_TRUE(PumpUntil([&] {
    // Each round presents again, because a picture read before the X server has resized the window
    // would still have the old size. One pixel is enough, as it is stretched over the client area.
    return platform::PresentWindowFrame(window, &pixel, 1, 1, 4) &&
           platform::test::ReadWindowFrame(window, shown, sw, sh) && sw == client.right && sh == client.bottom;
  }));
  // Repeats the condition of the wait, so that a failure reports the sizes.
  EXPECT_EQ(sw, client.right);
  EXPECT_EQ(sh, client.bottom);
  EXPECT_EQ(shown[0], 0xFF336699u);
}

TEST_F(Screen, HiddenAndMessageOnlyWindowsGetNoScreenUntilShown) {
  // Created without WS_VISIBLE and with no size, so it has no screen until the SetWindowPos below
  // gives it 64 x 64 and shows it.
  HWND hidden = CreateWindowExW(WS_EX_APPWINDOW, u"ScreenTest", u"MUSIC", 0, 0, 0, 0, 0, window, nullptr, nullptr,
                                nullptr);
  HWND message_only = CreateWindowExW(0, u"ScreenTest", u"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  EXPECT_FALSE(platform::WindowHasScreen(hidden));
  EXPECT_FALSE(platform::WindowHasScreen(message_only));
  // Asking to show a message-only window must not give it a screen.
  ShowWindow(message_only, SW_SHOWNA);
  EXPECT_FALSE(platform::WindowHasScreen(message_only));
  // Shows the window by SWP_SHOWWINDOW, without any ShowWindow call: this way too has to create
  // the screen.
  SetWindowPos(hidden, nullptr, 0, 0, 64, 64, SWP_NOMOVE | SWP_NOZORDER | SWP_SHOWWINDOW | SWP_NOACTIVATE);
  EXPECT_TRUE(platform::WindowHasScreen(hidden));
}

TEST_F(Screen, TheCloseBoxThroughSdlClosesTheWindow) {
  platform::test::PushCloseEvent(window);
  // The recording procedure hands WM_CLOSE on to DefWindowProcW, which destroys the window. The
  // record outlives it and can still be searched below.
  EXPECT_TRUE(PumpUntil([this] { return !IsWindow(window); }));
  bool closed = false;
  for (const auto& m : Received()) closed = closed || m.message == WM_CLOSE;
  EXPECT_TRUE(closed);
}

TEST_F(Screen, AGreyedCloseItemKeepsTheCloseBoxFromClosing) {
  EnableMenuItem(GetSystemMenu(window, FALSE), static_cast<UINT>(SC_CLOSE), MF_BYCOMMAND | MF_DISABLED | MF_GRAYED);
  platform::test::PushCloseEvent(window);
  // Waiting for WM_SYSCOMMAND proves that the close request was handled; without it the window
  // would still exist merely because nothing had arrived yet.
  EXPECT_TRUE(PumpUntil([] { return Heard(WM_SYSCOMMAND); }));
  EXPECT_TRUE(IsWindow(window));
  // Enabling the item again and closing shows that the greyed item was what held the window open.
  // WM_SYSCOMMAND is already in the record, so this wait watches the window itself.
  EnableMenuItem(GetSystemMenu(window, FALSE), static_cast<UINT>(SC_CLOSE), MF_BYCOMMAND | MF_ENABLED);
  platform::test::PushCloseEvent(window);
  EXPECT_TRUE(PumpUntil([this] { return !IsWindow(window); }));
}

// A region of one pixel: the screen goes see-through and stays shown, active and in front.
TEST_F(Screen, ARegionSmallerThanTheWindowMakesTheScreenSeeThrough) {
  // Makes the window the foreground one first, so the check further down can tell whether the
  // region took that away.
  SetForegroundWindow(window);
  EXPECT_FLOAT_EQ(platform::test::ScreenOpacity(window), 1.0f);
  const HRGN pixel = CreateRectRgn(0, 0, 1, 1);
  // After success the system owns the region, so the handle is neither deleted nor used again;
  // each later call gets a new region or null.
  ASSERT_NE(SetWindowRgn(window, pixel, TRUE), 0);
  EXPECT_FLOAT_EQ(platform::test::ScreenOpacity(window), 0.0f);
  EXPECT_TRUE(IsWindowVisible(window));
  EXPECT_TRUE(platform::test::XWindowViewable(window));
  EXPECT_EQ(GetForegroundWindow(), window);
  RECT whole{};
  GetWindowRect(window, &whole);
  // A region is measured from the window's outer corner, so covering the window takes the outer
  // width and height, caption included.
  ASSERT_NE(SetWindowRgn(window, CreateRectRgn(0, 0, whole.right - whole.left, whole.bottom - whole.top), TRUE), 0);
  EXPECT_FLOAT_EQ(platform::test::ScreenOpacity(window), 1.0f) << "a region covering the window shows it whole";
  // Null removes the region altogether, and the window must stay opaque.
  ASSERT_NE(SetWindowRgn(window, nullptr, TRUE), 0);
  EXPECT_FLOAT_EQ(platform::test::ScreenOpacity(window), 1.0f);
}

TEST_F(Screen, AColorCursorIsMadeFromPixels) {
  std::vector<std::uint32_t> pixels(32 * 32, 0xFFFF8000u);
  EXPECT_TRUE(platform::SetColorCursorImage(pixels.data(), 32, 32, 128, 1, 1));
  // Showing and hiding give no result to check; the calls only have to run through with the cursor
  // just made.
  platform::ShowColorCursor(true);
  platform::ShowColorCursor(false);
  SetCapture(window);
  EXPECT_EQ(GetCapture(), window);
  ReleaseCapture();
}

namespace {
// The software device's present reaches the window's screen.
TEST_F(Screen, DevicePresentShowsTheBackBuffer) {
  IDirect3D9Ex* d3d = nullptr;
  ASSERT_EQ(Direct3DCreate9Ex(D3D_SDK_VERSION, &d3d), S_OK);
  D3DPRESENT_PARAMETERS parameters{};
  parameters.Windowed = TRUE;
  parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
  // The same size as the client area, so pixel (160, 120) of the buffer is the same pixel in the
  // picture read back.
  parameters.BackBufferWidth = 320;
  parameters.BackBufferHeight = 240;
  parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
  parameters.hDeviceWindow = window;
  IDirect3DDevice9Ex* device = nullptr;
  ASSERT_EQ(d3d->CreateDeviceEx(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                &parameters, nullptr, &device),
            D3D_OK);
  // Only the colour target is cleared; no depth buffer was asked for, and the depth and stencil
  // values go unused.
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(200, 40, 10), 1.0f, 0), D3D_OK);
  ASSERT_EQ(device->PresentEx(nullptr, nullptr, nullptr, nullptr, 0), D3D_OK);
  ASSERT_TRUE(PumpUntil([this] { return platform::test::PresentedFrameCount(window) >= 1; }));
  std::vector<std::uint32_t> pixels;
  int width = 0, height = 0;
  ASSERT_TRUE(platform::test::ReadWindowFrame(window, pixels, width, height));
  ASSERT_EQ(width, 320);
  ASSERT_EQ(height, 240);
  // 200, 40 and 10 are 0xC8, 0x28 and 0x0A. The index is 120 * 320 + 160 = 38560, the middle of
  // the picture, and the mask drops the alpha byte.
  EXPECT_EQ(pixels[static_cast<std::size_t>(120 * width + 160)] & 0xFFFFFF, 0xC8280Au);
  device->Release();
  d3d->Release();
}
}  // namespace

namespace {
// A device reset to full screen takes the display at the asked mode and a reset to windowed
// gives it back; the presented frame reads back each time, at the chain's size. Presentation
// interval one waits for the vertical sync, immediate does not.
// The virtual X server runs no window manager, so the X window itself never grows to the
// screen; SDL's software renderer draws into SDL's own full-screen surface, which is read here.
TEST_F(Screen, DeviceResetsIntoFullScreenAndBack) {
  // The variable holds for the whole process, so it is set before the device exists and removed at
  // the end of the test.
  setenv("SDL_RENDER_DRIVER", "software", 1);
  IDirect3D9Ex* d3d = nullptr;
  ASSERT_EQ(Direct3DCreate9Ex(D3D_SDK_VERSION, &d3d), S_OK);
  DEVMODEW desktop{};
  // Read while the desktop still has its own mode; the full-screen step asks for this same size,
  // which the display is known to support.
  ASSERT_TRUE(EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &desktop));
  D3DPRESENT_PARAMETERS windowed{};
  windowed.Windowed = TRUE;
  windowed.SwapEffect = D3DSWAPEFFECT_DISCARD;
  windowed.BackBufferWidth = 320;
  windowed.BackBufferHeight = 240;
  windowed.BackBufferFormat = D3DFMT_X8R8G8B8;
  windowed.hDeviceWindow = window;
  windowed.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
  D3DPRESENT_PARAMETERS fullscreen = windowed;
  fullscreen.Windowed = FALSE;
  fullscreen.BackBufferWidth = desktop.dmPelsWidth;
  fullscreen.BackBufferHeight = desktop.dmPelsHeight;
  fullscreen.PresentationInterval = D3DPRESENT_INTERVAL_ONE;
  IDirect3DDevice9Ex* device = nullptr;
  // Creation and reset take a pointer they may write through, so they get this working copy and
  // the two templates stay as they are.
  D3DPRESENT_PARAMETERS p = windowed;
  ASSERT_EQ(d3d->CreateDeviceEx(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p,
                                nullptr, &device),
            D3D_OK);
  // Each step has its own colour, so a picture left from the step before cannot pass for the new
  // one.
  struct Step {
    const D3DPRESENT_PARAMETERS* parameters;
    D3DCOLOR colour;
  };
  for (const Step step : {Step{&windowed, D3DCOLOR_XRGB(200, 40, 10)}, Step{&fullscreen, D3DCOLOR_XRGB(10, 200, 40)},
                          Step{&windowed, D3DCOLOR_XRGB(40, 10, 200)}}) {
    p = *step.parameters;
    // The mode has to match the back buffer's size and format; a refresh rate of 0 leaves the rate
    // open.
    D3DDISPLAYMODEEX mode{sizeof(D3DDISPLAYMODEEX), p.BackBufferWidth, p.BackBufferHeight, 0, p.BackBufferFormat,
                          D3DSCANLINEORDERING_PROGRESSIVE};
    // ResetEx wants a display mode for full screen and null for windowed.
    ASSERT_EQ(device->ResetEx(&p, p.Windowed ? nullptr : &mode), D3D_OK);
    EXPECT_TRUE(PumpUntil([&] { return platform::test::WindowIsExclusiveFullscreen(window) == !p.Windowed; }));
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, step.colour, 1.0f, 0), D3D_OK);
    // The count runs on over all the steps, so the wait compares it with its value just before
    // this present and not with a fixed number.
    const int presented = platform::test::PresentedFrameCount(window);
    ASSERT_EQ(device->PresentEx(nullptr, nullptr, nullptr, nullptr, 0), D3D_OK);
    ASSERT_TRUE(PumpUntil([&] { return platform::test::PresentedFrameCount(window) > presented; }));
    std::vector<std::uint32_t> pixels;
    int width = 0, height = 0;
    ASSERT_TRUE(platform::test::ReadWindowFrame(window, pixels, width, height));
    EXPECT_EQ(width, static_cast<int>(p.BackBufferWidth));
    EXPECT_EQ(height, static_cast<int>(p.BackBufferHeight));
    EXPECT_EQ(pixels[static_cast<std::size_t>(height / 2) * width + width / 2] & 0xFFFFFF, step.colour & 0xFFFFFF);
    // Only the full-screen step asks for interval one, so the answer must go from false to true
    // and back to false.
    EXPECT_EQ(platform::test::WindowPresentsOnVsync(window), p.PresentationInterval == D3DPRESENT_INTERVAL_ONE);
  }
  device->Release();
  d3d->Release();
  unsetenv("SDL_RENDER_DRIVER");
}
}  // namespace
