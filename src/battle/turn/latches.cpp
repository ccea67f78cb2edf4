// The latches of the shortcut, skill and wait commands: a command pressed while the turn is busy
// is kept for 0.3 s, so a press just before the turn frees is not lost.
#include "battle/system/main.h"
#include "battle/turn/turn_keys.h"
#include "tlib/sys/clock.h"

namespace tovrane::battle {

namespace {

constexpr std::int32_t kFirstSkillCommand = 0x10000050;

// Keeps a newly reported input, unless it is the repeat of a key an action consumed: that repeat
// is dropped once.
void Latch(main_t& main, main_t::latched_input_t& latch, const main_t::latched_input_t& reported) {
  if (reported.code == 0) return;
  if (reported.repeat && main.consumed_by_action) {
    main.consumed_by_action = false;
    return;
  }
  latch = {reported.code, reported.repeat, GetHighResolutionTime()};
}

// The latched input while it is fresh; the latch is emptied either way.
main_t::latched_input_t Take(main_t::latched_input_t& latch) {
  const main_t::latched_input_t taken = latch;
  latch = {};
  if (taken.code == 0 || GetHighResolutionTime() - taken.time > main_t::latch_lifetime) return {};
  return taken;
}

// The shortcut from the pad: mode 1 gives 1-5, mode 2 6-10 (the fifth from either of two buttons).
std::int32_t PadShortcut(turn_keys_t& keys) {
  const int mode = keys.pad_mode();
  if (mode != 1 && mode != 2) return 0;
  const std::int32_t base = mode == 1 ? 0 : 5;
  for (int button = 0; button < 4; ++button) {
    if (keys.pad_button_pressed(button)) return base + button + 1;
  }
  if (keys.pad_button_pressed(4) || keys.pad_button_pressed(5)) return base + 5;
  return 0;
}

}  // namespace

main_t::latched_input_t main_t::read_shortcut_input(camp::completion_t& input, const bool poll) {
  if (!poll) return may_act(input) ? Take(shortcut_latch) : latched_input_t{};
  if (!keys) return {};
  latched_input_t reported;
  for (std::int32_t n = 1; n <= 10; ++n) {
    const key_state_t state = keys->state(shortcut_role(n), device_any);  // every one is acknowledged
    if (reported.code == 0 && (state.pressed || state.repeat)) reported = {n, state.repeat, 0.0};
  }
  if (reported.code == 0) reported.code = PadShortcut(*keys);
  Latch(*this, shortcut_latch, reported);
  return reported;
}

main_t::latched_input_t main_t::read_skill_command_input(camp::completion_t& input, const bool poll) {
  if (!poll) return may_act(input) ? Take(skill_latch) : latched_input_t{};
  if (!keys || keys->keyboard_captured()) return {};
  const int device = keys->pad_mode() == 0 ? device_any : device_keyboard;
  latched_input_t reported;
  for (std::int32_t n = 1; n <= 3; ++n) {
    const key_state_t state = keys->state(skill_role(n), device);
    if (reported.code == 0 && (state.pressed || state.repeat)) reported = {kFirstSkillCommand + n - 1, state.repeat, 0.0};
  }
  Latch(*this, skill_latch, reported);
  return reported;
}

void main_t::latch_wait_command() {
  if (!keys || keys->keyboard_captured()) return;
  const key_state_t state = keys->state(key_role::wait, keys->pad_mode() == 0 ? device_any : device_keyboard);
  if (state.pressed) wait_latch = {1, state.repeat, GetHighResolutionTime()};
}

}  // namespace tovrane::battle
