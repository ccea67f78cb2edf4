// Camp lists on a screen: the list tests' camp with the frame, icon and page-button pictures
// and the shipped image table in the program folder, the software device at the size a test
// asks for, drawing through the camp core's draw list, and whole frames of the game's loop (the
// toolkit's registry, the camp's passes and the drawing) with keys and the pointer.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>

#include "app/cursor_glide.h"
#include "camp/lists/list_fixture.h"
#include "core/draw/scene_draw.h"
#include "core/draw/screen_transform.h"
#include "device/fonts/d3d_font.h"
#include "device/fonts/gdiplus_shared.h"
#include "gui/menu2/test_controls.h"
#include "gui/widget_registry_frame.h"
#include "platform/kernel/clock.h"
#include "support/golden_picture.h"
#include "support/surface_picture.h"
#include "tlib/sys/clock.h"
#include "tlib/tagged/fld_table.h"

namespace list_test {

// The program's clock driven by hand from a second past its reading now.
class list_clock_t {
 public:
  list_clock_t() { clock_.AdvanceNanoseconds(start_ + 1'000'000'000); }
  void Advance(const double seconds) { clock_.AdvanceNanoseconds(static_cast<std::int64_t>(seconds * 1e9)); }

 private:
  // Read before the hand-driven clock replaces the real one; the program's clock counts from
  // its first reading.
  static std::int64_t RealNow() {
    GetHighResolutionTime();
    return platform::ClockNanoseconds();
  }
  std::int64_t start_ = RealNow();
  platform::test::ManualClock clock_;
};

inline std::filesystem::path ListPictureData() { return std::filesystem::path(ZERIN_TEST_DATA) / ".." / ".." / "data"; }

// The tests run on the hand-driven clock: a click is a press and a release within the buttons'
// repeat delay however slowly the frames between them run.
class ListScreenTest : public ListTest {
 protected:
  void SetUp() override {
    ListTest::SetUp();
    clock_ = std::make_unique<list_clock_t>();
    ResetToolkit();
    std::filesystem::create_directories(program() / "bmp" / "battle");
    for (int i = 0; i < 6; ++i) {
      const std::string name = "frame" + std::to_string(i) + ".png";
      std::filesystem::copy_file(ListPictureData() / "bmp" / name, program() / "bmp" / name);
    }
    std::filesystem::copy_file(ListPictureData() / "bmp" / "battle" / "bt_icons16.png",
                               program() / "bmp" / "battle" / "bt_icons16.png");
    // The page buttons' pictures and the image table the build ships, which names them.
    for (const char* side : {"left", "right"}) {
      for (int state = 0; state < 3; ++state) {
        const std::string name = std::string("hud_page_") + side + "_" + std::to_string(state) + ".png";
        std::filesystem::copy_file(ListPictureData() / "bmp" / "battle" / name, program() / "bmp" / "battle" / name);
      }
    }
    const std::filesystem::path built = std::filesystem::path(ZERIN_TEST_OUTPUT).parent_path();
    std::filesystem::copy_file(built / "data" / "btImage.dat", program() / "data" / "btImage.dat",
                               std::filesystem::copy_options::overwrite_existing);
    tovrane::fld_t_unload(tovrane::master_table<tovrane::imageinf_t>());
    std::filesystem::copy_file(ListPictureData() / "mainFrame.dat", program() / "data" / "mainFrame.dat");
    ASSERT_TRUE(GdiplusStartupShared());
  }
  void TearDown() override {
    clock_.reset();
    ListTest::TearDown();
    tovrane::fld_t_unload(tovrane::master_table<tovrane::imageinf_t>());
    ResetToolkit();
    D3DFont::ReleaseAll();
    GdiplusShutdownShared();
    tovrane::core::test::ResetScreenTransform();
  }
  // The software device at 1280 x 720 with the main window's client area the same size, so that
  // the toolkit and the camp see the pointer at the same place.
  void StartScreen() {
    tovrane::core::test::ResetScreenTransform();
    CreateScreen(1280, 720);
    const HWND window = tovrane::ShellGlobals().MainWindow;
    RECT outer{}, client{};
    GetWindowRect(window, &outer);
    GetClientRect(window, &client);
    SetWindowPos(window, nullptr, 0, 0, 1280 + (outer.right - outer.left) - client.right,
                 720 + (outer.bottom - outer.top) - client.bottom, SWP_NOMOVE | SWP_NOZORDER);
  }
  // The toolkit's process-wide state (metrics, registry, blur) as a fresh program has it.
  static void ResetToolkit() {
    menu2::test::ResetStandardMetrics();
    menu2::test::ResetWidgetRegistry();
    menu2::test::ResetBokeh();
  }
  // One frame of the game's loop: the toolkit's registry reads the keys and the pointer, the
  // camp's passes take the input, and the screen is drawn; then this frame's keys and buttons
  // become the previous ones.
  void RunListFrame(const double seconds = 1.0 / 60.0) {
    tovrane::DIApplication& input = *tovrane::DIApplication::Instance();
    ++input.poll_count;  // a new input snapshot, as the loop's poll makes, with the keys a test set
    tovrane::gui::AdvanceWidgetRegistry(seconds);
    if (camp_ && CampBody()) camp_->advance(CampBody(), false, seconds);
    if (camp_) DrawScreen();
    // The registry's draw after the scene's, as the loop's: what was drawn takes the next input.
    Device()->BeginScene();
    tovrane::gui::DrawWidgetRegistry();
    Device()->EndScene();
    input.previous_mouse = input.mouse_state;
    std::copy(std::begin(input.keys), std::end(input.keys), std::begin(input.previous_keys));
  }
  // A key pressed for one frame and released in the next.
  void TapKey(const UINT vk) {
    tovrane::DIApplication& input = *tovrane::DIApplication::Instance();
    input.keys[vk] = 0x80;
    RunListFrame();
    input.keys[vk] = 0;
    RunListFrame();
  }
  // The pointer at a point of the screen (the client area is the logical screen at 1280 x 720).
  static void PointAt(const float x, const float y) {
    // The player's hand takes over from the glide toward a menu's cursor.
    tovrane::CursorGlide().target_x = tovrane::CursorGlide().target_y = -1;
    POINT screen{static_cast<LONG>(x), static_cast<LONG>(y)};
    ClientToScreen(tovrane::ShellGlobals().MainWindow, &screen);
    SetCursorPos(screen.x, screen.y);
  }
  // A click of the primary button at the point: a frame over it, a frame pressed, one released.
  void ClickAt(const float x, const float y) {
    tovrane::DIApplication& input = *tovrane::DIApplication::Instance();
    PointAt(x, y);
    RunListFrame();
    input.mouse_state.buttons[0] = 0x80;
    RunListFrame();
    input.mouse_state.buttons[0] = 0;
    RunListFrame();
  }

  test_support::Picture DrawScreen() { return DrawCampScreen(); }

  std::unique_ptr<list_clock_t> clock_;
};

}  // namespace list_test
