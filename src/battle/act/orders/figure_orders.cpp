// The figure and gauge orders: HP, TP, DP and level figures, footers, pop-ups, conditions,
// auras, faces and passive states.
#include "battle/act/orders/orders.h"

#include <limits>
#include <utility>

#include "battle/hud/callbacks.h"
#include "battle/presentation/callbacks/effect_callbacks.h"
#include "battle/presentation/callbacks/interface_callbacks.h"
#include "battle/presentation/callbacks/placement.h"
#include "battle/presentation/callbacks/pose_callbacks.h"
#include "battle/presentation/callbacks/visibility_callbacks.h"
#include "battle/presentation/chains/timeline.h"
#include "battle/presentation/facade/interface.h"

namespace tovrane::battle::act {

namespace {

// The single effect of a unit's flash.
constexpr std::int32_t unit_flash_singly = 25;
// The level effect of the staging: 82 for a figure whose look marks the variant, else 81.
constexpr std::int32_t level_effect = 81;
constexpr std::int32_t level_effect_variant = 82;

}  // namespace

// A delay of zero or less adds no node and answers `after` itself, so callers can push onto the
// result without a case of their own.
push_handle_t after_delay(Interface::interface_t& iface, const push_handle_t& after, const double delay) {
  if (delay > 0.0) return after->push(iface.wait_time(delay));
  return after;
}

// Figures, footer and pop-up all hang on the node behind the delay and so start together. `last`
// is `after`, not `n`, so the delay does not hold back the next order of the unit.
void change_hp_t::work(push_handle_t& last, Interface::interface_t& iface, const push_handle_t& after) {
  const push_handle_t n = after_delay(iface, after, delay);
  // `player_figures` wins when both flags are set; with neither, only the footer and perhaps the
  // pop-up change.
  if (player_figures) {
    n->push(iface.hp_figures(hp.after, hp.max, false));
  } else if (ally_gauge) {
    n->push(iface.hp_gauge(figure, hp.after, hp.max));
  }
  n->push(iface.footer_hp(figure, hp.after, hp.max, hp.tag));
  // A clamped change of 0 shows no pop-up. The pop-up's last argument comes from the sign of the
  // raw change: -30 passes true, 30 passes false.
  const std::int32_t shown = hp_change_clamp(hp);
  if (pop && shown != 0) n->push(Interface::make_number_popup_callback(*iface.impl, cell, figure, shown, hp.change < 0));
  last = after;
}

// Shows the number alone and leaves gauge and footer as they are. Unlike `change_hp_t`, it takes
// the damage flag from the order and also pushes a pop-up for 0.
void pop_hp_t::work(push_handle_t& last, Interface::interface_t& iface, const push_handle_t& after) {
  const double shown = hp_change_clamp(hp);
  after_delay(iface, after, delay)->push(Interface::make_number_popup_callback(*iface.impl, cell, figure, shown, damage));
  last = after;
}

void change_tp_t::work(push_handle_t& last, Interface::interface_t& iface, const push_handle_t& after) {
  after->push(Interface::make_tp_callback(iface, tp, tp_max, figure, animate));
  last = after;
}

void change_dp_t::work(push_handle_t& last, Interface::interface_t& iface, const push_handle_t& after) {
  after->push(Interface::make_dp_callback(iface, dp, false));
  last = after;
}

// Pushes no command; passing `after` on keeps a serial chain connected for the orders behind it.
void change_valet_turn_t::work(push_handle_t& last, Interface::interface_t& /*iface*/, const push_handle_t& after) {
  last = after;
}

// Pop-up and footer are pushed beside each other on `node`. `level_pops` only decides whether
// there is a pop-up: a value of 3 still gives one.
void change_lv_t::push_pop_and_footer(Interface::interface_t& iface, driver::has_push_t& node) const {
  if (level_pops > 0) node.push(Interface::make_levelup_popup_callback(*iface.impl, cell, figure, pop_flag));
  node.push(iface.footer_hp(figure, hp_after, hp_max, footer_tag));
}

// One chain in which each step waits for the one before, with 1.25 seconds of fixed waits in all.
// It answers its last node, so later serial orders of the unit start after the whole staging.
push_handle_t change_lv_t::stage(Interface::interface_t& iface, const push_handle_t& after,
                                 std::shared_ptr<void> held) const {
  Interface::implement_t& owner = *iface.impl;
  // The variant is looked up on `regard_unit`, not on `figure`, and at the time the chain is
  // built.
  const std::int32_t effect_id = iface.actor_variant_flag(regard_unit) ? level_effect_variant : level_effect;
  push_handle_t n = after->push(Interface::end_regard(owner))
                        ->push(iface.camera(camera_mode, {cell.left, cell.top}, std::numeric_limits<float>::quiet_NaN()))
                        ->push(iface.wait_time(0.5))
                        ->push(iface.footer_hp(figure, hp_after, hp_max, footer_tag));
  // Without words no log node is added and the effect follows the footer directly.
  if (!log_words.empty()) n = n->push(iface.log(log_text, log_arg, log_words));
  // The held object is let go only after the effect has had its 0.75 seconds; releasing it earlier
  // would end its hold in the middle of the staging.
  n = n->push(iface.effect(effect_id, cell, figure, cell))
          ->push(iface.wait_time(0.75))
          ->push(Interface::release_at(owner, std::move(held)));
  // The value -1 still gets the staging, because `work` tests only for UNIT_NONE, but the chain
  // then ends without regarding a unit again.
  if (regard_unit != gameid::UNIT_ID{-1}) n = n->push(Interface::make_regard_callback(owner, regard_unit));
  return n;
}

// The first matching case wins: player figures, ally gauge, staging, then the footer alone. The
// first two answer the gauge node, so a later serial order waits for the level and gauge steps but
// not for the pop-up or footer beside them. The footer case answers `after` and holds up nothing.
void change_lv_t::work(push_handle_t& last, Interface::interface_t& iface, const push_handle_t& after) {
  // Outside the staging the held object goes when this returns.
  std::shared_ptr<void> held = std::move(hold);
  // From here the order keeps no reference, so only the local `held` or the staging chain decides
  // how long the object lives.
  hold.reset();
  if (player_figures) {
    const push_handle_t n = after->push(Interface::make_levelup_text_callback(iface, level))
                                ->push(iface.hp_figures(hp_after, hp_max, false));
    push_pop_and_footer(iface, *n);
    last = n;
  } else if (ally_gauge) {
    const push_handle_t n = after->push(Interface::make_levelup_callback(iface, figure, level))
                                ->push(iface.hp_gauge(figure, hp_after, hp_max));
    push_pop_and_footer(iface, *n);
    last = n;
  } else if (regard_unit != gameid::UNIT_NONE) {
    last = stage(iface, after, std::move(held));
  } else {
    after->push(iface.footer_hp(figure, hp_after, hp_max, footer_tag));
    last = after;
  }
}

void footer_t::work(push_handle_t& last, Interface::interface_t& iface, const push_handle_t& after) {
  after->push(iface.footer(figure, value));
  last = after;
}

void flash_unit_t::work(push_handle_t& last, Interface::interface_t& iface, const push_handle_t& after) {
  after->push(Interface::make_flash_callback(*iface.impl, unit_flash_singly, figure));
  last = after;
}

void actor_condition_t::work(push_handle_t& last, Interface::interface_t& iface, const push_handle_t& after) {
  after->push(iface.conditions(figure, ids, auras));
  last = after;
}

void change_aura_t::work(push_handle_t& last, Interface::interface_t& iface, const push_handle_t& after) {
  const Interface::aura_request_t aura{kind, value[0], value[1]};
  after->push(Interface::make_change_aura_callback(*iface.impl, figure, aura, on));
  last = after;
}

void change_face_t::work(push_handle_t& last, Interface::interface_t& iface, const push_handle_t& after) {
  after->push(Interface::make_change_face_callback(*iface.impl, figure, face));
  last = after;
}

void set_passive_t::work(push_handle_t& last, Interface::interface_t& iface, const push_handle_t& after) {
  after->push(iface.set_passive(figure, code, on, restart));
  last = after;
}

// `at` is left unchanged, so whatever is pushed on it next runs beside the footer and does not
// wait for it.
void footer_so::work(Interface::interface_t& iface, Interface::node_handle_t& at) {
  at->push(iface.footer(figure, value));
}

}  // namespace tovrane::battle::act
