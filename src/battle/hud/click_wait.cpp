// The click waits, the manual and the cockpit's way of opening the manual.
#include "battle/hud/click_wait.h"

#include <cstdint>
#include <limits>
#include <utility>

#include "battle/hud/cockpit.h"
#include "core/scene/core.h"
#include "core/sound/sound_player.h"
#include "device/input/input_state.h"
#include "gui/widget/menu/widget_menu.h"

namespace tovrane::Interface {
namespace {

// Read as signed, the bit pattern 0x80000003 is -2147483645, three above the smallest 32-bit
// value, so nearly all other priorities compare greater.
constexpr std::int32_t click_wait_input_priority = static_cast<std::int32_t>(0x80000003u);
constexpr draw::priority_id manual_draw_priority = 0x7FFF800F;
constexpr int enter_key = 0x0D, escape_key = 0x1B, backspace_key = 0x08, space_key = 0x20, f2_key = 0x71;

// The high bit marks a button as down. Requiring it to be clear in the previous state makes a
// press count once: 0x80 now and 0x00 before is a press, 0x80 in both is a held button and gives
// false.
bool mouse_pressed(const DIApplication& input, const int button) {
  return (input.mouse_state.buttons[button] & 0x80) != 0 && (input.previous_mouse.buttons[button] & 0x80) == 0;
}

// Pad buttons count only while no pad mode (trigger chord) is in force.
bool pad_button_pressed(const DIApplication& input, const int first, const int second) {
  return input.GetPadMode() == 0 && (input.pad_pressed(first) || input.pad_pressed(second));
}

}  // namespace

// The lists need a shared pointer to the wait while its constructor is still running, so it comes
// from `self`, which pre_shared::make supplies ahead of the caller's arguments.
click_wait_t::click_wait_t(const std::weak_ptr<click_wait_t>& self, core::core_t& core,
                           std::function<void()> completion, predicate_t predicate, const double time_out)
    : inputter::node_t(click_wait_input_priority),
      advancer::node_t(0),
      core(&core),
      completion(std::move(completion)),
      predicate(std::move(predicate)),
      time_out(time_out) {
  const std::shared_ptr<click_wait_t> me = self.lock();
  core.advance_list().add(std::static_pointer_cast<advancer::node_t>(me));
  core.input_list().add(std::static_pointer_cast<inputter::node_t>(me));
  suicider::adopt(core.holder_list(), me);
}

// Without an input instance nothing is decided or cancelled, so the wait can then end only through
// its predicate, its time-out or its core.
bool click_wait_t::decided() const {
  const DIApplication* const input = DIApplication::Instance();
  if (input == nullptr) return false;
  return input->key_pressed(enter_key) || input->key_pressed(KeypadEnterVk) || mouse_pressed(*input, 0) ||
         pad_button_pressed(*input, 0, 3);
}

bool click_wait_t::cancelled() const {
  const DIApplication* const input = DIApplication::Instance();
  if (input == nullptr) return false;
  return input->key_pressed(escape_key) || input->key_pressed(backspace_key) || input->key_pressed(space_key) ||
         mouse_pressed(*input, 1) || pad_button_pressed(*input, 1, 2);
}

void click_wait_t::input(const inputter::state_t& state) {
  // Tested before `accepts_input`, so a wait that has lost its validity ends even in a frame whose
  // input is not for it. An empty predicate, as the manual passes, skips the test.
  if (predicate && !predicate(state)) {
    completion = nullptr;  // a wait that is no longer valid reports nothing
    suicide();
    return;
  }
  if (!state.accepts_input) return;
  // The decision is tested first: when Enter and Esc are pressed in the same frame, it counts as a
  // decision and plays "se001". Both tests are virtual, so a derived wait can add keys without
  // touching this method.
  if (decided()) {
    widget::menu::consume(state);
    sound::play(u"se001", 1.0f, 0.0f);
    core->graveyard().push_back(shared_from_this());
    suicide();
  } else if (cancelled()) {
    widget::menu::consume(state);
    sound::play(u"se002", 1.0f, 0.0f);
    suicide();
  }
}

void click_wait_t::advance(const advancer::state_t& state) {
  if (state.running) time_out -= state.frame_time;
  // Time is used up in running frames, but expiry takes effect in a focused one. A wait that runs
  // out while unfocused stays until it has focus again.
  if (state.focused && time_out <= 0.0) suicide();
}

// The callback may end the core's scene or open another wait: this node stays alive in the
// graveyard until the core's next advance or draw.
void click_wait_t::on_suicide(const bool owner_gone) {
  if (owner_gone || !completion) return;
  core->graveyard().push_back(shared_from_this());
  // The callback is moved to a local and the member cleared before the call, so a second pass
  // through here finds nothing to run. The explicit null is needed because a moved-from
  // std::function has an unspecified value.
  const std::function<void()> call = std::move(completion);
  completion = nullptr;
  call();
}

manual_t::drawer_t::drawer_t()
    : manual_draw_t(std::numeric_limits<float>::quiet_NaN(), 0.0), draw::node_t(manual_draw_priority, 1.0f) {}

void manual_t::drawer_t::draw(const draw::state_t& /*state*/) { draw_table(); }

// Starting from the largest double, subtracting a frame time rounds back to the same value, so the
// inherited countdown never reaches zero.
manual_t::manual_t(const std::weak_ptr<manual_t>& self, core::core_t& core, std::function<void()> completion)
    : click_wait_t(self, core, std::move(completion), nullptr, std::numeric_limits<double>::max()),
      drawer(std::make_shared<drawer_t>()) {
  core.draw_list().add(std::static_pointer_cast<draw::node_t>(drawer));
}

// F2 counts as a decision, so closing with it plays "se001" and runs the completion. The cancel
// keys stay those of the base.
bool manual_t::decided() const {
  if (click_wait_t::decided()) return true;
  const DIApplication* const input = DIApplication::Instance();
  return input != nullptr && input->key_pressed(f2_key);
}

// The result is weak: holding it does not keep the manual open, and it locks to null once the
// manual is destroyed.
std::weak_ptr<manual_t> cockpit_t::open_operation_guide(std::function<void()> completion) {
  record_cockpit_call("open_operation_guide");
  return pre_shared::make<manual_t>(*core, std::move(completion));
}

}  // namespace tovrane::Interface
