// The player's turn on the data bridge's battle: scripted keys, a hand-driven clock, the battle
// texts the turn shows, a player on the floor and the recorded sounds.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "battle/bridge/bridge_fixture.h"
#include "battle/stratum/grid.h"
#include "battle/system/main.h"
#include "battle/turn/held_pointer.h"
#include "battle/turn/turn_keys.h"
#include "core/scene3d/render_state.h"
#include "core/services/cursor_registry.h"
#include "core/sound/sound_effect.h"
#include "core/sound/sound_recorder.h"
#include "data/state/tables/global_object.h"
#include "data/text/bt_text.h"
#include "platform/d3dx/d3dx9_math.h"
#include "platform/kernel/clock.h"
#include "tlib/sys/clock.h"

namespace battle_test {

using tovrane::battle::key_role;
using tovrane::battle::key_state_t;

// Keys, pad and mouse as a test sets them: states by role and device (1 keyboard, 2 pad).
class ScriptedKeys : public tovrane::battle::turn_keys_t {
 public:
  key_state_t state(key_role role, int device) override {
    polls.push_back({role, device});
    key_state_t result;
    for (const int one : {1, 2}) {
      if (device != -1 && device != one) continue;
      const auto found = states.find({role, one});
      if (found == states.end()) continue;
      result.held = result.held || found->second.held;
      result.pressed = result.pressed || found->second.pressed;
      result.repeat = result.repeat || found->second.repeat;
    }
    return result;
  }
  bool bound(key_role role, int device) override {
    for (const int one : {1, 2}) {
      if ((device == -1 || device == one) && bindings.contains({role, one})) return true;
    }
    return false;
  }
  void clear_press(key_role role) override { cleared.push_back(role); }
  bool keyboard_captured() override { return captured; }
  int pad_mode() override { return mode; }
  bool pad_button_pressed(int index) override { return pad.contains(index); }
  bool mouse_held(int button) override { return held_buttons.contains(button); }
  bool mouse_pressed(int button) override { return pressed_buttons.contains(button); }
  bool mouse_released(int button) override { return released_buttons.contains(button); }
  bool key_pressed(std::uint8_t virtual_key) override { return pressed_keys.contains(virtual_key); }
  bool key_held(std::uint8_t virtual_key) override { return held_keys.contains(virtual_key); }
  void require_release() override { ++release_requests; }
  std::array<tovrane::input_info::cursor_keys_t, 2> cursor_keys() override { return cursor; }

  // A press of the role on the device this frame.
  void Press(key_role role, int device = 1, bool repeat = false) { states[{role, device}] = {true, true, repeat}; }
  void Hold(key_role role, int device = 1) { states[{role, device}] = {true, false, false}; }
  void Release() { states.clear(); }

  std::map<std::pair<key_role, int>, key_state_t> states;
  std::set<std::pair<key_role, int>> bindings;
  std::set<int> pad;
  std::set<int> held_buttons, pressed_buttons, released_buttons;
  std::set<int> pressed_keys;  // virtual-key codes that went down this poll
  std::set<int> held_keys;     // virtual-key codes down now
  bool captured = false;
  int mode = 0;
  // The configuration's direction keys, up, right, down, left: the keyboard's and the pad's.
  std::array<tovrane::input_info::cursor_keys_t, 2> cursor{tovrane::input_info::cursor_keys_t{0x26, 0x27, 0x28, 0x25},
                                                           tovrane::input_info::cursor_keys_t{}};
  std::vector<std::pair<key_role, int>> polls;
  std::vector<key_role> cleared;
  int release_requests = 0;
};

// While it lives the last 3D draw looked straight down on the floor: screen x = 512 + 2 world x,
// screen y = 256 - 2 world z in a 1024 x 512 viewport. The view before comes back at its end.
class StraightDownView {
 public:
  StraightDownView() : saved_(tovrane::core::view_record().current) {
    tovrane::core::view_t& view = tovrane::core::view_record().current;
    view.viewport = {0, 0, 1024, 512, 0.0f, 1.0f};
    view.view_projection_world = D3DXMATRIX(1.0f / 256.0f, 0.0f, 0.0f, 0.0f,   //
                                            0.0f, 0.0f, -1.0f / 128.0f, 0.0f,  //
                                            0.0f, 1.0f / 128.0f, 0.0f, 0.0f,   //
                                            0.0f, 0.0f, 0.5f, 1.0f);
  }
  ~StraightDownView() { tovrane::core::view_record().current = saved_; }
  StraightDownView(const StraightDownView&) = delete;
  StraightDownView& operator=(const StraightDownView&) = delete;

  // The screen point over the cell.
  static D3DXVECTOR2 Over(const tovrane::horizontal_t<int> cell) {
    const float width = static_cast<float>(tovrane::stratum::grid_width);
    const float height = static_cast<float>(tovrane::stratum::grid_height);
    const float world_x = (static_cast<float>(cell.x) - width * 0.5f) * 5.0f;
    const float world_z = ((height - 1.0f) - static_cast<float>(cell.y) - height * 0.5f) * 5.0f;
    return {512.0f + 2.0f * world_x, 256.0f - 2.0f * world_z};
  }

 private:
  tovrane::core::view_t saved_;
};

// Notice and log texts of the turn.
enum : std::int32_t { kCannotWalk = 0x8d, kCannotWalkBound = 0x8e, kOneYoukon = 0xd4, kSomeYoukon = 0xd5 };

class TurnTest : public BridgeTest {
 protected:
  void SetUp() override {
    BridgeTest::SetUp();
    tovrane::invalidate_bt_text();
    test_support::TaggedDocument text = test_support::TaggedDocument::Object();
    text.Key("0").OpenObject();
    text.Key(std::to_string(kCannotWalk)).String("You cannot move");
    text.Key(std::to_string(kCannotWalkBound)).String("You are bound");
    text.Close();
    text.Key("2").OpenObject();
    text.Key(std::to_string(kOneYoukon)).String("A youkon");
    text.Key(std::to_string(kSomeYoukon)).String("<num> youkon\nGathered");
    text.Close();
    WriteLoose("data/btText.dat", text.Bytes());

    // The hand-driven clock starts well past every reading of the process's clock.
    const double last = GetHighResolutionTime();
    const std::int64_t real = platform::ClockNanoseconds();
    clock_.emplace();
    clock_->AdvanceNanoseconds(real + static_cast<std::int64_t>((last + 10.0) * 1e9));
    start_ = GetHighResolutionTime();

    sounds_.emplace();
    tovrane::battle::test::ResetHeldPointer();
    tovrane::data::global_object().id_queue.clear();
    player = MakePlayer({3, 4});
    main->keys = &keys;
    main->turn_ready = main->input_open = true;
    input.available = true;
    input.frame_time = 1.0 / 60.0;
  }
  void TearDown() override {
    sounds_.reset();
    tovrane::battle::test::ResetHeldPointer();
    tovrane::data::global_object().id_queue.clear();
    tovrane::invalidate_bt_text();
    main.reset();
    clock_.reset();
    BridgeTest::TearDown();
  }

  void Advance(double seconds) { clock_->AdvanceNanoseconds(static_cast<std::int64_t>(seconds * 1e9)); }
  double Now() const { return GetHighResolutionTime(); }
  std::vector<std::u16string> Sounds() const { return sounds_->effects; }

  ScriptedKeys keys;
  std::optional<tovrane::core::test::RecordSoundPlays> sounds_;
  tovrane::camp::completion_t input;
  std::shared_ptr<tovrane::battle::unit::player_unit_t> player;

 private:
  std::optional<platform::test::ManualClock> clock_;
  double start_ = 0.0;
};

}  // namespace battle_test
