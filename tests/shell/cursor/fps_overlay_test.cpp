// The frame overlay's text and drawing.
#include "shell/cursor/fps_overlay.h"

#include <gtest/gtest.h>

#include "app/shell_state.h"
#include "device/d3d/d3d_application.h"
#include "device/fonts/d3d_font.h"
#include "device/fonts/gdiplus_shared.h"
#include "platform/d3d9/access.h"
#include "platform/input/keyboard.h"
#include "platform/windows/windows.h"
#include "shell/frame/frame_environment.h"
#include "shell/frame/run_frame.h"
#include "shell/shell_fixture.h"

namespace shell_test {
namespace {

// The point is a copy, since ClientToScreen converts it in place.
void PointAtClient(const HWND window, POINT p) {
  ClientToScreen(window, &p);
  SetCursorPos(p.x, p.y);
}

TEST_F(ShellTest, TheOverlayShowsRateSizeModeFormatsAndPointer) {
  StartWindowAndDevice();
  // The rate is frames over seconds: 30 / 0.5 = 60.00.
  tovrane::ShellState().fps_last_frames = 30;
  tovrane::ShellState().fps_last_length = 0.5;
  PointAtClient(window_, {12, 34});
  EXPECT_EQ(tovrane::shell::FpsOverlayText(), u"FPS=60.00\r\n1280x720(Win:60Hz)\r\nX8R8G8B8(D24S8)\r\n(12,34)");
}

TEST_F(ShellTest, ScrollLockMarksTheOverlayAsRecording) {
  StartWindowAndDevice();
  tovrane::ShellState().fps_last_frames = 0;
  // The key is pressed and released, so the mark has to come from the toggled state and not from
  // the key being held. The events only count once the loop below dispatches them.
  platform::test::PushKeyEvent(window_, 71, true);  // Scroll Lock
  platform::test::PushKeyEvent(window_, 71, false);
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  // Thirteen characters reach just past the mark, so the carriage return proves that nothing
  // follows REC on the first line.
  EXPECT_EQ(tovrane::shell::FpsOverlayText().substr(0, 13), u"FPS=0.00 REC\r");
}

TEST_F(ShellTest, TheOverlayDrawsGreenTextOverABlackShadowInTheCorner) {
  ASSERT_TRUE(GdiplusStartupShared());  // text is rendered through GDI+
  StartWindowAndDevice();
  tovrane::SetClientSize(1280, 720);
  tovrane::shell::FpsOverlayEnabled() = true;
  // A fixed clock keeps the frame independent of real time. The environment is shared, so the
  // default is put back right after the frame.
  tovrane::shell::GetFrameEnvironment().now = [] { return 5.0; };
  tovrane::shell::RunFrame(true);
  tovrane::shell::GetFrameEnvironment() = tovrane::shell::DefaultFrameEnvironment();
  const platform::d3d9::PresentedFrame& frame = *platform::d3d9::LastFrameOf(tovrane::GetD3DDevice());
  int green = 0, elsewhere = 0;
  for (UINT y = 0; y < frame.height; ++y)
    for (UINT x = 0; x < frame.width; ++x) {
      const std::uint32_t c = frame.pixels[y * frame.width + x];
      // Counts pixels without red whose green byte is above 0x80. The black shadow and dark
      // blended edges are left out, and a match outside the 200 x 80 corner is counted as
      // misplaced.
      if ((c & 0x00FF0000u) == 0 && (c & 0x0000FF00u) > 0x8000u) (x < 200 && y < 80 ? green : elsewhere)++;
    }
  EXPECT_GT(green, 20);
  EXPECT_EQ(elsewhere, 0);
  // The overlay and the fonts are released while GDI+ still runs; the shutdown comes last.
  tovrane::shell::ReleaseFpsOverlay();
  D3DFont::ReleaseAll();
  GdiplusShutdownShared();
}

}  // namespace
}  // namespace shell_test
