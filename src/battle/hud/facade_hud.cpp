// The facade's HUD operations: each copies its arguments into a new callback that changes the
// cockpit when its chain reaches it; the late joiner of a time stop and the key texts act at once.
#include <utility>

#include "battle/hud/callbacks.h"
#include "battle/hud/cockpit.h"
#include "battle/presentation/facade/interface.h"
#include "data/config/key_config.h"

namespace tovrane::Interface {

// Gives the rest of the battle code one set of calls for changing the HUD. Most methods only build
// a callback through a make_ function and return it, so the cockpit stays as it is until that
// callback runs. They also settle details the caller does not choose, such as argument order, unit
// ids cast to plain integers and fixed animation flags. join_time_stop and key_text are the
// exceptions: they do their work during the call and return no callback.
callback_ptr interface_t::log(const std::int32_t first, const std::int32_t second, const wstring_t& text) const {
  return make_log_callback(*this, first, second, text);
}

// The gate is shared and not read here: its value counts when the callback runs, and true then
// drops the line. An empty gate lets the line through.
callback_ptr interface_t::log_unless(const std::int32_t first, const std::int32_t second, const wstring_t& text,
                                     std::weak_ptr<const void> hold, std::shared_ptr<const bool> gate) const {
  return make_gated_log_callback(*this, std::move(gate), first, second, text, std::move(hold));
}

callback_ptr interface_t::hp_figures(const double current, const double maximum, const bool animate) const {
  return make_hp_figures_callback(*this, current, maximum, animate);
}

// The fixed false is the animate argument, which the callback passes on to the MP drawer.
callback_ptr interface_t::mp_figures(const std::int32_t current, const std::int32_t maximum) const {
  return make_consumed_callback(*this, current, maximum, false);
}

callback_ptr interface_t::level_text(const std::int32_t level) const {
  return make_levelup_text_callback(*this, level);
}

// Besides the TP panel, the callback also updates a motion of the actor found by `unit`, so the
// unit must be the one these figures belong to.
callback_ptr interface_t::tp_figures(const gameid::UNIT_ID unit, const std::int32_t current,
                                     const std::int32_t maximum, const bool immediate) const {
  return make_tp_callback(*this, current, maximum, unit, immediate);
}

// The panel is created for the unit and then filed under `key`. hp_gauge looks it up by that key,
// hp_gauge_by_unit by the unit. The last argument asks for a panel that is not placed immediately.
callback_ptr interface_t::add_valet_cockpit(const std::int32_t key, const gameid::UNIT_ID unit,
                                            const std::int32_t level, const double hp, const double maximum_hp,
                                            const std::int32_t slot_word, const bool slot_flag) const {
  return make_add_valet_callback(*this, key, static_cast<std::int32_t>(unit), level, hp, maximum_hp,
                                 slot_word, slot_flag, false);
}

// The first true is needed for any effect, as the callback returns at once without it; the second
// requests an immediate layout.
callback_ptr interface_t::relocate_valets() const { return make_valet_relocate_callback(*this, true, true); }

// The fixed false means no animation, so the panel's HP is set with its immediate flag on.
callback_ptr interface_t::hp_gauge(const std::int32_t key, const double current, const double maximum) const {
  return make_hp_gauge_callback(*this, key, current, maximum, false);
}

callback_ptr interface_t::hp_gauge_by_unit(const gameid::UNIT_ID unit, const double current,
                                           const double maximum) const {
  return make_valet_hp_by_unit_callback(*this, static_cast<std::int32_t>(unit), current, maximum, false);
}

callback_ptr interface_t::dp_gauge(const std::int32_t value, const bool immediate) const {
  return make_dp_callback(*this, value, immediate);
}

// The text is copied into a shared string owned by the callback, so the caller's string may go
// away before the chain gets there.
callback_ptr interface_t::caption(const wstring_t& text, std::shared_ptr<const void> keeper,
                                  const bool instant) const {
  return make_caption_callback(*this, std::make_shared<const wstring_t>(text), std::move(keeper), instant);
}

callback_ptr interface_t::scope(const std::int32_t size_level, std::shared_ptr<const void> token,
                                const bool immediate) const {
  return make_scope_callback(*this, size_level, std::move(token), immediate);
}

callback_ptr interface_t::marker_mode(const std::uint32_t mode) const {
  return make_marker_mode_callback(*this, mode);
}

callback_ptr interface_t::time_stop(std::function<void(std::shared_ptr<const void>)> continuation) const {
  return make_time_stop_callback(*this, std::move(continuation));
}

callback_ptr interface_t::alert(const bool on) const { return make_alert_callback(*this, on); }

callback_ptr interface_t::anacoustic(const bool on) const { return make_anacoustic_callback(*this, on); }

callback_ptr interface_t::show_loss(const bool on, const bool immediate) const {
  return make_loss_callback(*this, on, immediate);
}

callback_ptr interface_t::pop_item(const std::int32_t item, const horizontal_t<int> cell,
                                   const std::int32_t style) const {
  return make_pop_item_callback(*this, item, cell, style);
}

// Returns null whether or not a cockpit exists, so callers get no driver node to wait on; without
// a cockpit the actor is not joined.
std::shared_ptr<driver::node_t> interface_t::join_time_stop(const std::shared_ptr<actor_t>& actor) const {
  if (cockpit_t* const cockpit = hud_cockpit(*this)) cockpit->join_time_stop(actor);
  return nullptr;
}

// The table takes the device before the command, the reverse of this method's order. The predicate
// accepts every value, so it filters nothing out.
void interface_t::key_text(wstring_t& out, const std::int32_t command, const std::int32_t device) const {
  out = data::KEYCFG::instance().key_text(device, command, [](std::uint32_t) { return true; });
}

}  // namespace tovrane::Interface
