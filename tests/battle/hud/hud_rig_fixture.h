// The HUD's tests in the rig (the boxes, the log window, the radar): the presentation rig's full form at 640 x 360 (screen scale 0.5) over the
// actor tests' program folder with the shipped pictures, image tables, frame pictures and a
// battle text table of the menus' standard texts; a shown main window with the input object,
// whose key and mouse states the tests set as a player's keys and clicks reach the game; frames
// stepped and drawn by hand, each a new input snapshot.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "app/cursor_glide.h"
#include "app/shell_state.h"
#include "battle/presentation/actor/actor_fixture.h"
#include "core/draw/screen_transform.h"
#include "data/config/bt_config.h"
#include "data/text/bt_text.h"
#include "device/d3d/shell_globals.h"
#include "device/input/input_state.h"
#include "gui/menu2/test_controls.h"
#include "gui/widget/widget_records.h"
#include "platform/windows/window.h"
#include "support/golden_picture.h"
#include "support/tagged_document.h"
#include "support/test_window.h"

namespace hud_rig_fixture {

class HudRigTest : public actor_fixture::ActorTest {
 protected:
  void SetUp() override {
    ActorTest::SetUp();
    const std::filesystem::path built = std::filesystem::path(ZERIN_TEST_OUTPUT).parent_path();
    const std::filesystem::path project_data = std::filesystem::path(ZERIN_TEST_DATA) / ".." / ".." / "data";
    const auto options = std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing;
    std::filesystem::copy(built / "mesh", program() / "mesh", options);
    std::filesystem::copy(built / "bmp", program() / "bmp", options);
    for (const char* table : {"btImage.dat", "btChCode.dat", "btActor.dat"})
      std::filesystem::copy_file(built / "data" / table, program() / "data" / table, options);
    std::filesystem::copy_file(project_data / "mainFrame.dat", program() / "data" / "mainFrame.dat", options);
    WriteMenuTexts();
    ResetBoxTables();
    ResetToolkit();
    tovrane::core::test::ResetScreenTransform();
    rig_ = std::make_unique<presentation_rig::rig_t>(presentation_rig::rig_t::form_t::full, 640, 360);
    rig_->make_interface();
    window_ = test_support::CreateShownTestWindow(u"HudRigTest", 640, 360);
    tovrane::ShellGlobals().MainWindow = window_;
    ASSERT_EQ(tovrane::DIApplication::Initialize(), S_OK);
  }
  void TearDown() override {
    rig_.reset();
    tovrane::DIApplication::Release();
    if (window_) DestroyWindow(window_);
    tovrane::ShellGlobals().MainWindow = nullptr;
    ResetToolkit();
    tovrane::core::test::ResetScreenTransform();
    ResetBoxTables();
    ActorTest::TearDown();
  }

  // The toolkit's once-per-process state, and the pointer glide its cursor moves start.
  static void ResetToolkit() {
    tovrane::CursorGlide() = {};
    menu2::test::ResetWidgetRegistry();
    menu2::test::ResetStencilProbe();
    menu2::test::ResetStandardMetrics();
  }
  static void ResetBoxTables() {
    ResetTables();
    tovrane::master_table<tovrane::imageinf_t>().reset();
    tovrane::master_table<tovrane::charcodeinf_t>().reset();
    tovrane::btconfig_unload();
    tovrane::invalidate_bt_text();
  }
  // Category 0: the yes and no answers (1, 2) and the log window's title (19).
  void WriteMenuTexts() const {
    test_support::TaggedDocument text = test_support::TaggedDocument::Object();
    text.Key("0").OpenObject();
    text.Key("1").String("Yes");
    text.Key("2").String("No");
    text.Key("19").String("Battle log (%d)");
    text.Close();
    WriteLoose("data/btText.dat", text.Bytes());
  }

  tovrane::core::core_t& Core() { return rig_->core(); }
  static tovrane::DIApplication& In() { return *tovrane::DIApplication::Instance(); }

  // One frame of 1/60 s: a new input snapshot, the step (the menus' input first) and the
  // drawing (the menus over the scene); the keys' previous states are this frame's after it.
  void Frames(const int count) {
    for (int i = 0; i < count; ++i) {
      ++In().poll_count;
      rig_->step(1.0 / 60.0);
      rig_->picture();
      std::copy(std::begin(In().keys), std::end(In().keys), std::begin(In().previous_keys));
    }
  }
  // A key up for a frame, down for a frame, then up again.
  void Press(const int vk) {
    In().keys[vk] = 0;
    Frames(1);
    In().keys[vk] = 0x80;
    Frames(1);
    In().keys[vk] = 0;
  }
  // The pointer at (x, y) of the client area for a frame, then the primary button down for a
  // frame and up again.
  void ClickAt(const int x, const int y) {
    // The player's hand takes over from a glide toward a menu's cursor.
    tovrane::CursorGlide().target_x = tovrane::CursorGlide().target_y = -1;
    POINT at{x, y};
    ClientToScreen(window_, &at);
    SetCursorPos(at.x, at.y);
    Frames(1);
    In().mouse_state.buttons[0] = 0x80;
    Frames(1);
    In().mouse_state.buttons[0] = 0;
  }

  // The rig's frame drawn now, as a picture.
  test_support::Picture Shot() {
    const presentation_rig::picture_t drawn = rig_->picture();
    test_support::Picture shot;
    shot.width = static_cast<int>(drawn.width);
    shot.height = static_cast<int>(drawn.height);
    shot.pixels = drawn.pixels;
    return shot;
  }
  // Two pictures of one width, the first above the second.
  static test_support::Picture Stacked(const test_support::Picture& top, const test_support::Picture& bottom) {
    test_support::Picture both = top;
    both.height += bottom.height;
    both.pixels.insert(both.pixels.end(), bottom.pixels.begin(), bottom.pixels.end());
    return both;
  }

  HWND window_ = nullptr;
};

}  // namespace hud_rig_fixture
