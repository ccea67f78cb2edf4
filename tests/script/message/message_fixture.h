// The message windows' test frame: a program folder with a small software device for the sprites,
// the sound device with manual mixing, a shown main window (client = screen) with the input
// layer on it, a 1280 x 720 screen, and every window, button, hook and setting put back after.
// `Frame` writes a frame sprite "message": a FRAME cell with its anchors and eight buttons of
// four states each, laid out along the bottom.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/process/process.h"
#include "app/settings/settings_values.h"
#include "app/settings/volume_levels.h"
#include "app/shell_state.h"
#include "core/sprite/sprite_fixture.h"
#include "device/fonts/gdiplus_shared.h"
#include "device/input/input_state.h"
#include "gui/framed/framed_menu.h"
#include "platform/sound/dsound.h"
#include "platform/windows/window.h"
#include "script/message/backlog.h"
#include "script/message/message_doubles.h"
#include "script/message/message_window.h"
#include "script/message/name_plates.h"
#include "script/message/window_buttons.h"
#include "script/message/window_fonts.h"
#include "script/state/scene_state.h"
#include "script/system_menus/system_menu_calls.h"
#include "support/sound_device.h"
#include "support/sound_fixtures.h"

namespace message_test {

inline constexpr const char* kStates[4] = {"ENABLE", "OVER", "DOWN", "DISABLE"};

class MessageTest : public SpriteTest {
 protected:
  void SetUp() override {
    SpriteTest::SetUp();
    // The glyph renderer's caches start empty, as in a new game: a font an earlier test made before
    // starting it left a GDI+ font entry that would draw nothing.
    GdiplusShutdownShared();
    sound_ = std::make_unique<test_support::SoundDevice>();
    ASSERT_EQ(sound_->result(), DS_OK);
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = DefWindowProcW;
    window_class.lpszClassName = u"MessageTestWindow";
    RegisterClassExW(&window_class);
    window_ = CreateWindowExW(0, u"MessageTestWindow", u"", WS_POPUP, 0, 0, 1280, 720, nullptr, nullptr, nullptr,
                              nullptr);
    ShowWindow(window_, SW_SHOW);
    tovrane::ShellGlobals().MainWindow = window_;
    ASSERT_EQ(tovrane::DIApplication::Initialize(), S_OK);
    tovrane::Settings() = {};
    tovrane::ComputeChannelLevels();
    tovrane::SetClientSize(1280, 720);
    Reset();
  }
  void TearDown() override {
    Reset();
    GdiplusShutdownShared();
    while (tovrane::CProcess* top = tovrane::GetTopProcess()) delete top;
    for (CMenu* menu : std::vector<CMenu*>(CMenu::OpenMenus().begin(),
                                                             CMenu::OpenMenus().end()))
      delete menu;
    tovrane::DIApplication::Release();
    DestroyWindow(window_);
    UnregisterClassW(u"MessageTestWindow", nullptr);
    sound_.reset();
    tovrane::Settings() = {};
    tovrane::SetClientSize(1280, 720);
    SpriteTest::TearDown();
  }

  static void Reset() {
    tovrane::script::test::ResetMessageWindows();
    tovrane::script::test::ResetNamePlates();
    tovrane::script::test::ResetSceneState();
    tovrane::script::font_cache_clear();
    tovrane::script::test::message_doubles() = {};
    tovrane::script::system_menu_calls() = {};
  }


 public:
  // Where the buttons lie: a row 20 pixels above the bottom or at the top, a column at the left or
  // the right edge.
  enum class Bar { kBottom, kTop, kLeft, kRight };

 protected:
  // A frame sprite: cell 1 the frame (its anchors given), cells 2 to 9 the buttons, each 40 x 20,
  // offsets from the frame's place (the scene's bottom left) as `bar` lays them out.
  void Frame(const std::vector<std::pair<int, int>>& anchors = {}, const Bar bar = Bar::kBottom,
             const std::string& name = "message") const {
    Picture("frame.png", 40, 20);
    sprite_pack::SpriteFile s;
    s.magic = "SPA4";
    s.textures = {{"frame.png", 0}};
    std::vector<std::int32_t> points;
    for (const auto& [x, y] : anchors) points.push_back(sprite_pack::PackPoint(x, y));
    s.anchors = {{}, points};
    s.parts.push_back({0, 1, 0, 0, 40, 20, 0, -200});
    s.animations.push_back({"FRAME", "p1"});
    for (int i = 0; i < 8; ++i) {
      const auto cell = static_cast<std::uint16_t>(2 + i);
      const bool row = bar == Bar::kBottom || bar == Bar::kTop;
      const auto x = static_cast<std::int16_t>(row ? 100 + 50 * i : bar == Bar::kLeft ? 0 : 1240);
      const auto y = static_cast<std::int16_t>(row ? (bar == Bar::kTop ? -720 : -40) : -600 + 30 * i);
      s.parts.push_back({0, cell, 0, 0, 40, 20, x, y});
      for (const char* state : kStates)
        s.animations.push_back({std::string(tovrane::script::button_name(i)) + "_" + state, "p" + std::to_string(cell)});
    }
    Write(name, s);
  }

  // The sound effects "se001" to "se004", each a constant tone.
  void SoundEffects() const {
    for (int i = 1; i <= 4; ++i) {
      std::vector<std::uint8_t> data;
      for (int f = 0; f < 2205; ++f) test_support::PutLe16(data, 3000);
      const auto file = test_support::MakeWave(1, 22050, 16, data);
      WriteLoose("sound/se00" + std::to_string(i) + ".wav", std::string(file.begin(), file.end()));
    }
  }
  // Whether anything sounds in the next few output frames.
  static bool Sounding() {
    std::vector<std::int16_t> capture;
    platform::test::MixSound(256, &capture);
    for (const std::int16_t sample : capture)
      if (sample != 0) return true;
    return false;
  }

  // A "Script" process on top of the stack (condition C's first part).
  static void ScriptOnTop() { new tovrane::CProcess("Script"); }

  HWND window_ = nullptr;

 private:
  std::unique_ptr<test_support::SoundDevice> sound_;
};

}  // namespace message_test
