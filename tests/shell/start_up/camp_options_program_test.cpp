// The camp's options as a player meets them in the shipped story (the whole program on the built
// data, its clock moved 1/60 s a frame): entered at the quay's "camp", the options open from the
// command menu, the battle options and then the keyboard's key list are shown, command 7 gets a
// new key, and backing out ends the camp. The key file in the test's home then holds the new
// key. The same walk is made with keys, with the mouse and with a game pad (the new key is
// always a key).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/cursor_glide.h"
#include "app/settings/settings_values.h"
#include "camp/commands/command_menu.h"
#include "camp/menu/menu_node.h"
#include "camp/options/any_config_menu.h"
#include "camp/options/config_menu.h"
#include "camp/options/key_capture.h"
#include "camp/options/key_config.h"
#include "data/config/key_config.h"
#include "device/d3d/shell_globals.h"
#include "platform/input/game_pads.h"
#include "platform/input/keyboard.h"
#include "platform/kernel/strings.h"
#include "platform/windows/cursor.h"
#include "shell/camp_menus.h"
#include "shell/shell_fixture.h"
#include "shell/story_player.h"
#include "support/golden_picture.h"

namespace shell_test::camp_options {
namespace {

using camp_menus::NewestMenu;
using story_test::After;
using story_test::PlayStep;

// SDL scan codes (USB usage numbers).
constexpr int kEnter = 40, kEscape = 41, kDown = 81, kUp = 82, kQ = 20;
constexpr std::uint8_t kQKey = 'Q';
// Command 7's row in the keyboard's list.
constexpr int kCommandSevenRow = 14;

HWND Window() { return tovrane::ShellGlobals().MainWindow; }
void Key(const int scancode, const bool down) { platform::test::PushKeyEvent(Window(), scancode, down); }
void Press(const int scancode) {
  Key(scancode, true);
  Key(scancode, false);
}

template <class Menu>
std::function<bool()> Open() {
  return [] { return NewestMenu<Menu>() != nullptr; };
}
template <class Menu>
std::function<bool()> Gone() {
  return [] { return NewestMenu<Menu>() == nullptr; };
}

// The keyboard's key list, or the device list before it.
bool KeysOrDevices() {
  return NewestMenu<tovrane::camp::kc_targets_menu_t>() != nullptr || NewestMenu<tovrane::camp::key_config_menu_t>() != nullptr;
}

// The centre of a row of the newest menu of the kind ({-1, -1} without one).
template <class Menu>
POINT RowCentre(const int row) {
  const std::shared_ptr<Menu> menu = NewestMenu<Menu>();
  if (!menu) return POINT{-1, -1};
  const menu2::rect_f r = menu->widget->control().GetCellRect({0, row});
  return POINT{static_cast<LONG>((r.left + r.right) / 2), static_cast<LONG>((r.top + r.bottom) / 2)};
}
// The pointer moved onto a row, then the left button pressed and released there, a few frames
// apart as a player's hand does it; nothing when no such menu is open.
template <class Menu>
void ClickRow(std::vector<PlayStep>& steps, const int row) {
  auto at = std::make_shared<POINT>();
  steps.push_back({After(2), [at, row] {
                     *at = RowCentre<Menu>(row);
                     if (at->x >= 0) platform::test::PushMouseMotion(Window(), at->x, at->y, 0, 0);
                   }});
  steps.push_back({After(3), [at] {
                     if (at->x >= 0) platform::test::PushMouseButton(Window(), 1, true, at->x, at->y);
                   }});
  steps.push_back({After(3), [at] {
                     if (at->x >= 0) platform::test::PushMouseButton(Window(), 1, false, at->x, at->y);
                   }});
}
// A right click (the menus' cancel) over the newest menu of the kind.
template <class Menu>
void RightClick() {
  const std::shared_ptr<Menu> menu = NewestMenu<Menu>();
  ASSERT_NE(menu, nullptr);
  const menu2::rect_f r = menu->widget->control().GetCellRect({0, 0});
  const int x = static_cast<int>((r.left + r.right) / 2), y = static_cast<int>((r.top + r.bottom) / 2);
  platform::test::PushMouseButton(Window(), 3, true, x, y);
  platform::test::PushMouseButton(Window(), 3, false, x, y);
}

void ExpectScreen(const char* golden) {
  EXPECT_TRUE(test_support::MatchesGolden(story_test::ShownFrame(), golden, 8, 0.002)) << golden;
}

class CampOptionsProgram : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    GetCursorPos(&pointer_);
    auto_move_ = tovrane::Settings().CursorAutoMove;
  }
  void TearDown() override {
    SetCursorPos(pointer_.x, pointer_.y);
    tovrane::CursorGlide() = {};
    tovrane::Settings().CursorAutoMove = auto_move_;
    tovrane::data::KEYCFG::instance() = tovrane::data::KEYCFG::defaults();
    ShellTest::TearDown();
  }

  // The walk's end: the capture took Q, the lists are left, the camp ends and the file holds Q.
  void Finish(std::vector<PlayStep>& steps, const std::function<void()>& back) {
    steps.push_back({Gone<tovrane::camp::kc_reception_node_t>(), [] {}});
    steps.push_back({After(10), back});
    steps.push_back({Gone<tovrane::camp::kc_targets_menu_t>(), [] {}});
    steps.push_back({After(10), [back] {
                       if (NewestMenu<tovrane::camp::key_config_menu_t>()) back();
                     }});
    steps.push_back({Gone<tovrane::camp::key_config_menu_t>(), [] {}});
    steps.push_back({After(10), back});
    steps.push_back({Gone<tovrane::camp::config_menu_t>(), [] {}});
    steps.push_back({After(10), back});
    steps.push_back({[this] { return Logged(u"quay: camp result 0"); }, [] {
                       tovrane::data::KEYCFG read;
                       EXPECT_TRUE(read.load()) << "the key file was saved";
                       EXPECT_EQ(read.group_b[1].binding.key, kQKey) << "command 7";
                     }});
  }
  void Play(std::vector<PlayStep> steps) {
    const std::size_t count = steps.size();
    story_test::PlayOptions options;
    options.script = u"quay";
    options.enter = "camp";
    const story_test::PlayResult result = story_test::PlayStory(std::move(steps), options);
    EXPECT_EQ(result.steps_taken, count) << platform::Utf16ToUtf8(log_.Text());
  }

  POINT pointer_{};
  std::int32_t auto_move_ = 1;
};

// The new key: down in one frame and up a few frames later, as a player types it.
void PressNewKey(std::vector<PlayStep>& steps) {
  steps.push_back({After(10), [] { Key(kQ, true); }});
  steps.push_back({After(4), [] { Key(kQ, false); }});
}

TEST_F(CampOptionsProgram, TheKeysOfCommandSevenByKeys) {
  std::vector<PlayStep> steps;
  steps.push_back({[this] { return Logged(u"quay: camp opened"); }, [] {}});
  steps.push_back({After(30), [] {
                     ExpectScreen("program_camp_commands.png");
                     Press(kDown);
                   }});
  steps.push_back({After(10), [] { Press(kEnter); }});
  steps.push_back({Open<tovrane::camp::config_menu_t>(), [] {}});
  steps.push_back({After(20), [] {
                     ExpectScreen("program_camp_options.png");
                     Press(kDown);
                   }});
  steps.push_back({After(10), [] { Press(kEnter); }});
  steps.push_back({Open<tovrane::camp::any_config_menu_t>(), [] {}});
  steps.push_back({After(20), [] {
                     ExpectScreen("program_camp_battle_options.png");
                     Press(kEscape);
                   }});
  steps.push_back({Gone<tovrane::camp::any_config_menu_t>(), [] {}});
  steps.push_back({After(10), [] { Press(kUp); }});
  steps.push_back({After(10), [] { Press(kEnter); }});
  // With a game pad in use the device list comes first.
  steps.push_back({KeysOrDevices, [] {}});
  steps.push_back({After(20), [] {
                     if (NewestMenu<tovrane::camp::key_config_menu_t>()) {
                       ExpectScreen("program_camp_key_devices.png");
                       Press(kEnter);
                     }
                   }});
  steps.push_back({Open<tovrane::camp::kc_targets_menu_t>(), [] {}});
  steps.push_back({After(20), [] { ExpectScreen("program_camp_key_config.png"); }});
  for (int row = 0; row < kCommandSevenRow; ++row) steps.push_back({After(4), [] { Press(kDown); }});
  steps.push_back({After(10), [] { Press(kEnter); }});
  steps.push_back({Open<tovrane::camp::kc_reception_node_t>(), [] {}});
  steps.push_back({After(20), [] { ExpectScreen("program_camp_key_capture.png"); }});
  PressNewKey(steps);
  Finish(steps, [] { Press(kEscape); });
  Play(std::move(steps));
}

TEST_F(CampOptionsProgram, TheKeysOfCommandSevenByMouse) {
  std::vector<PlayStep> steps;
  // The pointer glide is off, as when a player's hand is on the mouse: the test's pointer events
  // do not end a glide, which would go on steering the pointer between a press and its release.
  steps.push_back({[this] { return Logged(u"quay: camp opened"); }, [] { tovrane::Settings().CursorAutoMove = 0; }});
  steps.push_back({After(30), [] { ExpectScreen("program_camp_commands.png"); }});
  ClickRow<tovrane::camp::command_menu_t>(steps, 1);
  steps.push_back({Open<tovrane::camp::config_menu_t>(), [] {}});
  steps.push_back({After(20), [] { ExpectScreen("program_camp_options.png"); }});
  ClickRow<tovrane::camp::config_menu_t>(steps, 1);
  steps.push_back({Open<tovrane::camp::any_config_menu_t>(), [] {}});
  steps.push_back({After(20), [] {
                     ExpectScreen("program_camp_battle_options.png");
                     RightClick<tovrane::camp::any_config_menu_t>();
                   }});
  steps.push_back({Gone<tovrane::camp::any_config_menu_t>(), [] {}});
  ClickRow<tovrane::camp::config_menu_t>(steps, 0);
  steps.push_back({KeysOrDevices, [] {}});
  steps.push_back({After(20), [] {
                     if (NewestMenu<tovrane::camp::key_config_menu_t>()) ExpectScreen("program_camp_key_devices.png");
                   }});
  ClickRow<tovrane::camp::key_config_menu_t>(steps, 0);
  steps.push_back({Open<tovrane::camp::kc_targets_menu_t>(), [] {}});
  // The pointer rests where it chose the keyboard, over a row of the commands it opened.
  steps.push_back({After(20), [] { ExpectScreen("program_camp_key_config_mouse.png"); }});
  ClickRow<tovrane::camp::kc_targets_menu_t>(steps, kCommandSevenRow);
  steps.push_back({Open<tovrane::camp::kc_reception_node_t>(), [] {}});
  steps.push_back({After(20), [] { ExpectScreen("program_camp_key_capture_mouse.png"); }});
  PressNewKey(steps);
  Finish(steps, [] {
    if (auto targets = NewestMenu<tovrane::camp::kc_targets_menu_t>()) {
      RightClick<tovrane::camp::kc_targets_menu_t>();
    } else if (auto devices = NewestMenu<tovrane::camp::key_config_menu_t>()) {
      RightClick<tovrane::camp::key_config_menu_t>();
    } else if (auto options = NewestMenu<tovrane::camp::config_menu_t>()) {
      RightClick<tovrane::camp::config_menu_t>();
    } else {
      RightClick<tovrane::camp::command_menu_t>();
    }
  });
  Play(std::move(steps));
}

// The pad's buttons pressed and released a few frames apart.
void PadPress(std::vector<PlayStep>& steps, const int slot, const PadButton button, const int wait = 10) {
  steps.push_back({After(wait), [slot, button] { platform::test::SetPadButton(slot, button, true); }});
  steps.push_back({After(3), [slot, button] { platform::test::SetPadButton(slot, button, false); }});
}

TEST_F(CampOptionsProgram, TheKeysOfCommandSevenByPad) {
  const int slot = platform::test::ConnectPad();
  ASSERT_GE(slot, 0);
  std::vector<PlayStep> steps;
  steps.push_back({[this] { return Logged(u"quay: camp opened"); }, [] {}});
  steps.push_back({After(30), [] { ExpectScreen("program_camp_commands.png"); }});
  PadPress(steps, slot, PadButton::DPadDown);
  PadPress(steps, slot, PadButton::A);
  steps.push_back({Open<tovrane::camp::config_menu_t>(), [] {}});
  steps.push_back({After(20), [] { ExpectScreen("program_camp_options.png"); }});
  PadPress(steps, slot, PadButton::DPadDown);
  PadPress(steps, slot, PadButton::A);
  steps.push_back({Open<tovrane::camp::any_config_menu_t>(), [] {}});
  steps.push_back({After(20), [] { ExpectScreen("program_camp_battle_options.png"); }});
  PadPress(steps, slot, PadButton::B);
  steps.push_back({Gone<tovrane::camp::any_config_menu_t>(), [] {}});
  PadPress(steps, slot, PadButton::DPadUp);
  PadPress(steps, slot, PadButton::A);
  steps.push_back({Open<tovrane::camp::key_config_menu_t>(), [] {}});
  steps.push_back({After(20), [] { ExpectScreen("program_camp_key_devices.png"); }});
  PadPress(steps, slot, PadButton::A);
  steps.push_back({Open<tovrane::camp::kc_targets_menu_t>(), [] {}});
  // With a pad in use the device list stands behind the keyboard's commands.
  steps.push_back({After(20), [] { ExpectScreen("program_camp_key_config_pad.png"); }});
  for (int row = 0; row < kCommandSevenRow; ++row) PadPress(steps, slot, PadButton::DPadDown, 4);
  PadPress(steps, slot, PadButton::A);
  steps.push_back({Open<tovrane::camp::kc_reception_node_t>(), [] {}});
  steps.push_back({After(20), [] { ExpectScreen("program_camp_key_capture_pad.png"); }});
  PressNewKey(steps);
  steps.push_back({Gone<tovrane::camp::kc_reception_node_t>(), [] {}});
  for (int level = 0; level < 4; ++level) PadPress(steps, slot, PadButton::B);
  steps.push_back({[this] { return Logged(u"quay: camp result 0"); }, [] {
                     tovrane::data::KEYCFG read;
                     EXPECT_TRUE(read.load());
                     EXPECT_EQ(read.group_b[1].binding.key, kQKey) << "command 7";
                   }});
  Play(std::move(steps));
  platform::test::ResetPads();
}

}  // namespace
}  // namespace shell_test::camp_options
