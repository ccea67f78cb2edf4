// The running battle's keys by role, and the devices the turn reads: the key configuration's
// records under the roles the battle gives them, the pad's mode and buttons, the mouse buttons
// and whether another input holder has taken the keyboard. `config_keys_t` reads the process's
// key configuration and input object; tests script their own.
//
// The roles over the key configuration's records (default keys in brackets):
//   first, also fast-forward   command 1         (Left Control, pad 1)
//   menu                       command 2         (Enter, pad 0)
//   wait-attack                command 3         (Space, pad 2; fires on the release while shared)
//   direct attack              command 4         (unbound)
//   diagonal-only              command 5         (Left Shift, pad 4)
//   turn-in-place              command 6, first group  (Tab, pad 3; held)
//   turn-to-target             command 6, second group (pressed while turn-in-place is held)
//   wait                       command 7         (Space, pad 2; fires on the press, taking the key)
//   radar previous, next       commands 8, 9     (Home; End, pad 5)
//   log up, down               commands 10, 11   (Page Up, pad 6; Page Down)
//   skill commands             commands 12-14    (Insert, Delete, unbound)
//   shortcuts                  commands 100-109
// Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <utility>

#include "core/input/held_keys.h"

namespace tovrane::data {
class KEYCFG;
}

namespace tovrane::battle {

enum class key_role : std::int32_t {
  first,
  menu,
  wait_attack,
  direct_attack,
  diagonal_only,
  turn_in_place,
  turn_to_target,
  wait,
  radar_previous,
  radar_next,
  log_up,
  log_down,
  skill_1,
  skill_2,
  skill_3,
  shortcut_1,  // shortcut n is shortcut_1 + n - 1
  shortcut_10 = shortcut_1 + 9,
};
inline constexpr std::int32_t key_role_count = static_cast<std::int32_t>(key_role::shortcut_10) + 1;

inline key_role shortcut_role(std::int32_t n) { return static_cast<key_role>(static_cast<std::int32_t>(key_role::shortcut_1) + n - 1); }
inline key_role skill_role(std::int32_t n) { return static_cast<key_role>(static_cast<std::int32_t>(key_role::skill_1) + n - 1); }

// Input devices: both, the keyboard, the pad.
inline constexpr int device_any = -1;
inline constexpr int device_keyboard = 1;
inline constexpr int device_pad = 2;

// Mouse buttons.
inline constexpr int mouse_left = 0;
inline constexpr int mouse_right = 1;
inline constexpr int mouse_middle = 2;
inline constexpr int mouse_fourth = 3;

// One role's state this frame. Poll a role once a frame: a shared key's release fires once.
struct key_state_t {
  bool held = false;
  bool pressed = false;  // the role fired: a press, or the release of a shared key
  bool repeat = false;   // the key's auto-repeat fired
};

class turn_keys_t {
 public:
  virtual ~turn_keys_t() = default;
  virtual key_state_t state(key_role role, int device) = 0;
  virtual bool bound(key_role role, int device) = 0;
  // Drops a press of the role still pending on a held shared key (both devices).
  virtual void clear_press(key_role role) = 0;
  // Another input holder has taken the keyboard: keys and pad are not read for the turn.
  virtual bool keyboard_captured() = 0;
  virtual int pad_mode() = 0;
  // Pad button by index: down now and up in the previous poll.
  virtual bool pad_button_pressed(int index) = 0;
  virtual bool mouse_held(int button) = 0;
  virtual bool mouse_pressed(int button) = 0;
  // Up now and down in the previous poll.
  virtual bool mouse_released(int button) = 0;
  // The keyboard key (virtual-key code) went down in this poll.
  virtual bool key_pressed(std::uint8_t virtual_key) = 0;
  // The keyboard key (virtual-key code) is down now.
  virtual bool key_held(std::uint8_t /*virtual_key*/) { return false; }
  // Every binding's key still held must be released before it fires again (the pad's only in
  // pad mode 0; nothing from the keyboard while another holder has taken it).
  virtual void require_release() = 0;
  // The configuration's key marks made again from its bindings.
  virtual void refresh_marks() {}
  // The first binding's keyboard key and pad button (the fast-forward key while the battle runs).
  virtual input_info::key_pair_t first_keys() { return {}; }
  // The keyboard's and the pad's four direction codes, up, right, down, left (the entries of the
  // menu-cursor and pad-cursor key stacks while the battle runs).
  virtual std::array<input_info::cursor_keys_t, 2> cursor_keys() {
    return {input_info::cursor_keys_t{0x26, 0x27, 0x28, 0x25}, input_info::cursor_keys_t{}};
  }
};

// The roles over a key configuration and the process's input object.
class config_keys_t final : public turn_keys_t {
 public:
  // `captured` tells whether another input holder has the keyboard; empty: never.
  explicit config_keys_t(data::KEYCFG& config, std::function<bool()> captured = {})
      : config_(config), captured_(std::move(captured)) {}

  key_state_t state(key_role role, int device) override;
  bool bound(key_role role, int device) override;
  void clear_press(key_role role) override;
  bool keyboard_captured() override { return captured_ && captured_(); }
  int pad_mode() override;
  bool pad_button_pressed(int index) override;
  bool mouse_held(int button) override;
  bool mouse_pressed(int button) override;
  bool mouse_released(int button) override;
  bool key_pressed(std::uint8_t virtual_key) override;
  bool key_held(std::uint8_t virtual_key) override;
  void require_release() override;
  void refresh_marks() override;
  input_info::key_pair_t first_keys() override;
  std::array<input_info::cursor_keys_t, 2> cursor_keys() override;

 private:
  data::KEYCFG& config_;
  std::function<bool()> captured_;
};

}  // namespace tovrane::battle
