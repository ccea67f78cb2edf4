// The player's turn on the data bridge's battle: scripted keys, a hand-driven clock, the battle
// texts the turn shows, a player on the floor and the recorded sounds.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "battle/bridge/bridge_fixture.h"
#include "battle/system/main.h"
#include "battle/turn/held_pointer.h"
#include "battle/turn/turn_keys.h"
#include "core/services/cursor_registry.h"
#include "core/sound/sound_effect.h"
#include "core/sound/sound_recorder.h"
#include "data/state/tables/global_object.h"
#include "data/text/bt_text.h"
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
  std::vector<std::pair<key_role, int>> polls;
  std::vector<key_role> cleared;
  int release_requests = 0;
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
