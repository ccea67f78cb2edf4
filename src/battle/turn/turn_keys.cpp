// The battle's roles over the key configuration's records.
#include "battle/turn/turn_keys.h"

#include "data/config/key_config.h"
#include "device/input/input_state.h"

namespace tovrane::battle {

namespace {

using data::KEYCFG;

// Each value picks the member of the configuration that Record() indexes; the index restarts at
// zero in every group.
enum class group : std::uint8_t { a, b, shortcut };

// Where a role's record lives, and whether the role fires on the press of a shared key (taking
// the key from the other command) instead of on its release.
struct role_record_t {
  group in;
  std::int8_t index;
  bool on_press;
};

// Record() and state() index this table by the role's number, so the rows must stay in the order
// of key_role. A row left out at the end would still compile: it would be zero-filled and alias
// the first role's record. Command 6 has a record in both groups: {a, 5} for turn-in-place and {b,
// 0} for turn-to-target.
constexpr role_record_t kRoles[key_role_count] = {
    {group::a, 0, false},  // first
    {group::a, 1, false},  // menu
    {group::a, 2, false},  // wait-attack
    {group::a, 3, false},  // direct attack
    {group::a, 4, false},  // diagonal-only
    {group::a, 5, false},  // turn-in-place
    {group::b, 0, false},  // turn-to-target
    {group::b, 1, true},   // wait
    {group::b, 2, false},  // radar previous
    {group::b, 3, false},  // radar next
    {group::b, 4, false},  // log up
    {group::b, 5, false},  // log down
    {group::b, 6, false},  // skill commands
    {group::b, 7, false},
    {group::b, 8, false},
    {group::shortcut, 0, false},  // shortcuts
    {group::shortcut, 1, false},
    {group::shortcut, 2, false},
    {group::shortcut, 3, false},
    {group::shortcut, 4, false},
    {group::shortcut, 5, false},
    {group::shortcut, 6, false},
    {group::shortcut, 7, false},
    {group::shortcut, 8, false},
    {group::shortcut, 9, false},
};

// Returns a reference into the configuration, not a copy, because polling and consuming work on
// the record's own press state.
KEYCFG::overlapable_t& Record(KEYCFG& config, const key_role role) {
  const role_record_t& where = kRoles[static_cast<std::int32_t>(role)];
  switch (where.in) {
    case group::a:
      return config.group_a(where.index);
    case group::b:
      return config.group_b[where.index];
    case group::shortcut:
      break;
  }
  // Shortcuts leave the switch and return here, so every path returns a record.
  return config.shortcuts[where.index];
}

KEYCFG::mask_t Mask(const int device) {
  // Each device is switched on unless the other one was asked for: device_any (-1) gives {1, 1},
  // device_keyboard (1) gives {1, 0} and device_pad (2) gives {0, 1}.
  return {static_cast<std::uint8_t>(device != device_pad), static_cast<std::uint8_t>(device != device_keyboard)};
}

// The key's auto-repeat fired in this poll (a hold timer fires while the key was already down).
bool KeyRepeats(const std::uint8_t key) {
  const DIApplication* const input = DIApplication::Instance();
  // Key 0 means unbound. Requiring the down bit (0x80) in both polls keeps the first press from
  // counting as a repeat.
  return input && key != 0 && input->key_timers[key] < 0.0 && (input->keys[key] & 0x80) != 0 &&
         (input->previous_keys[key] & 0x80) != 0;
}

}  // namespace

key_state_t config_keys_t::state(const key_role role, const int device) {
  KEYCFG::overlapable_t& record = Record(config_, role);
  const KEYCFG::mask_t mask = Mask(device);
  key_state_t state;
  // Only the wait role takes the on_press path; it shares its default key with wait-attack, which
  // can therefore fire only on the release.
  state.pressed = kRoles[static_cast<std::int32_t>(role)].on_press ? record.pressed(mask)
                                                                   : record.key_state(mask, false).fire != 0;
  state.held = (mask.keyboard && record.keyboard_held()) ||
               (mask.pad && record.binding.pad != 0 && KEYCFG::device_held(device_pad, record.binding.pad));
  // Repeats come from the keyboard timers alone, so a poll for device_pad never reports one.
  state.repeat = mask.keyboard && KeyRepeats(record.binding.key);
  return state;
}

bool config_keys_t::bound(const key_role role, const int device) {
  const KEYCFG::binding_t& binding = Record(config_, role).binding;
  return (device != device_pad && binding.key != 0) || (device != device_keyboard && binding.pad != 0);
}

void config_keys_t::clear_press(const key_role role) { Record(config_, role).consume(-1, false); }

void config_keys_t::require_release() {
  // A captured keyboard clears the pad's bit too, so the mask is {0, 0}. Otherwise pad mode 0
  // gives {1, 1} and any other mode {1, 0}.
  const bool keyboard = !keyboard_captured();
  const data::KEYCFG::mask_t mask{static_cast<std::uint8_t>(keyboard), static_cast<std::uint8_t>(keyboard && pad_mode() == 0)};
  config_.command1.refresh_all(mask);
  config_.command2.refresh_all(mask);
  // Commands 1 and 2 are separate members, so the loops alone would miss them.
  for (auto& record : config_.group_a_rest) record.refresh_all(mask);
  for (auto& record : config_.group_b) record.refresh_all(mask);
  for (auto& record : config_.shortcuts) record.refresh_all(mask);
}

int config_keys_t::pad_mode() {
  const DIApplication* const input = DIApplication::Instance();
  // Without an input object the mode reads as 0, the one in which require_release() includes the
  // pad.
  return input ? input->GetPadMode() : 0;
}

bool config_keys_t::pad_button_pressed(const int index) {
  const DIApplication* const input = DIApplication::Instance();
  return input && input->pad_pressed(index);
}

bool config_keys_t::mouse_held(const int button) {
  const DIApplication* const input = DIApplication::Instance();
  return input && button >= 0 && button < 8 && (input->mouse_state.buttons[button] & 0x80) != 0;
}

bool config_keys_t::mouse_pressed(const int button) {
  const DIApplication* const input = DIApplication::Instance();
  // mouse_held() must come first: it rejects a null input object and a button outside 0 to 7
  // before previous_mouse is read.
  return mouse_held(button) && (input->previous_mouse.buttons[button] & 0x80) == 0;
}

bool config_keys_t::mouse_released(const int button) {
  const DIApplication* const input = DIApplication::Instance();
  // The checks are spelled out because a false mouse_held() can also mean no input object or a bad
  // index, not just a button that is up.
  return input && button >= 0 && button < 8 && (input->mouse_state.buttons[button] & 0x80) == 0 &&
         (input->previous_mouse.buttons[button] & 0x80) != 0;
}

void config_keys_t::refresh_marks() { config_.rebuild_overlaps(); }

input_info::key_pair_t config_keys_t::first_keys() {
  return {config_.command1.binding.key, config_.command1.binding.pad};
}

// The configuration keeps each set of four as left, up, right, down (commands 50-53 and 54-57).
std::array<input_info::cursor_keys_t, 2> config_keys_t::cursor_keys() {
  const std::uint8_t* const d = config_.direction_keys;
  // Rotates each set into up, right, down, left: stored codes 0x25, 0x26, 0x27, 0x28 come out as
  // 0x26, 0x27, 0x28, 0x25. Entries 0-3 are the keyboard's, 4-7 the pad's.
  return {input_info::cursor_keys_t{d[1], d[2], d[3], d[0]}, input_info::cursor_keys_t{d[5], d[6], d[7], d[4]}};
}

bool config_keys_t::key_pressed(const std::uint8_t virtual_key) {
  const DIApplication* const input = DIApplication::Instance();
  return input && input->key_pressed(virtual_key);
}

bool config_keys_t::key_held(const std::uint8_t virtual_key) {
  const DIApplication* const input = DIApplication::Instance();
  return input && (input->keys[virtual_key] & 0x80) != 0;
}

}  // namespace tovrane::battle
