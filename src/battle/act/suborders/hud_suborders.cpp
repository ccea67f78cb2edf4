// The HUD and state suborders: log lines, HP, DP, TP, level and cost figures, ally panels, the
// screen states, condition icons, auras, faces and passive states at their moments.
#include <cmath>
#include <limits>
#include <utility>

#include "battle/act/action.h"
#include "battle/act/suborders/suborders.h"
#include "battle/act/timing.h"
#include "battle/hud/callbacks.h"
#include "battle/presentation/callbacks/placement.h"
#include "battle/presentation/callbacks/pose_callbacks.h"
#include "battle/presentation/callbacks/visibility_callbacks.h"
#include "battle/presentation/facade/interface.h"

namespace tovrane::battle::act {

namespace {

// Display bits of a unit: the cockpit's figures, an ally's gauge.
constexpr std::uint32_t shows_figures = 0x01;
constexpr std::uint32_t shows_gauge = 0x02;
// The cost's voice follows moment 6 by this long.
constexpr double cost_voice_lag = 0.25;

// A DP value as the cockpit shows it: truncated, saturating at the 32-bit ends.
std::int32_t shown_dp(const float dp) {
  // Drops the fraction toward zero, so 12.9 shows 12 and -3.7 shows -3, while 1e10 shows
  // 2147483647. The comparison is made in doubles because they hold both 32-bit ends exactly. A
  // value that is not a number would pass both tests and reach the cast, so the caller has to rule
  // it out.
  const double truncated = std::trunc(static_cast<double>(dp));
  if (truncated <= static_cast<double>(std::numeric_limits<std::int32_t>::min())) return std::numeric_limits<std::int32_t>::min();
  if (truncated >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(truncated);
}

}  // namespace

void show_log_t<0>::work(Interface::interface_t& iface, Interface::node_handle_t& at) {
  at->push(iface.log_unless(style[0], style[1], text, actor, keep));
}

void scope_so::run(Interface::interface_t& iface, play_context_t& ctx, const timing_t& timing) {
  // The target is locked when the step is staged, not at moment 4, so one that has already gone is
  // handed over as null.
  ctx.wait(ctx.a, timing.moment4)->push(iface.scope(mode, target.lock(), flag));
}

void show_hp_t::run(Interface::interface_t& iface, play_context_t& ctx, const timing_t& timing) {
  // Without an HP record nothing is pushed, not even the footer.
  if (!hp) return;
  const Interface::node_handle_t at = ctx.wait(ctx.a, immediate ? 0.0 : timing.moment7);
  // The cockpit's figures win over the gauge: a unit with both bits set (0x03) gets only the
  // figures. The footer below is pushed whichever bit is set, and also when neither is.
  if ((display & shows_figures) != 0) {
    at->push(iface.hp_figures(hp->after, hp->max, false));
  } else if ((display & shows_gauge) != 0) {
    at->push(iface.hp_gauge(unit, hp->after, hp->max));
  }
  at->push(iface.footer_hp(unit, hp->after, hp->max, hp->tag));
}

void show_dp_t::run(Interface::interface_t& iface, play_context_t& ctx, const timing_t& timing) {
  ctx.wait(ctx.a, timing.moment7)->push(Interface::make_dp_callback(iface, value, false));
}

void show_tp_t::run(Interface::interface_t& iface, play_context_t& ctx, const timing_t& timing) {
  ctx.wait(ctx.a, timing.moment7)->push(Interface::make_tp_callback(iface, value, second, unit, flag));
}

void show_levelup_t::run(Interface::interface_t& iface, play_context_t& ctx, const timing_t& timing) {
  // A copy of the handle, moved along behind the level and HP display so that the pop-up and the
  // footer follow them without shifting the shared node of moment 7.
  Interface::node_handle_t at = ctx.wait(ctx.a, timing.moment7);
  const bool figures = (flags & shows_figures) != 0;
  // Excludes the figures bit, so at most one of the two displays is chosen, in the same order of
  // preference as in show_hp_t.
  const bool gauge = !figures && (flags & shows_gauge) != 0;
  if (figures) {
    at = at->push(Interface::make_levelup_text_callback(iface, level))->push(iface.hp_figures(hp, hp_max, false));
  } else if (gauge) {
    at = at->push(Interface::make_levelup_callback(iface, unit, level))->push(iface.hp_gauge(unit, hp, hp_max));
  }
  // The pop-up needs one of the two displays. `pops` is only tested for being above zero: a value
  // of 3 still pushes a single pop-up.
  if ((figures || gauge) && pops > 0) at->push(Interface::make_levelup_popup_callback(*iface.impl, cell, unit, pop_flag));
  // For a unit with neither display `at` was never moved, so the footer hangs directly on moment
  // 7.
  at->push(iface.footer_hp(unit, hp, hp_max, footer_extra));
}

void show_consumed_t::run(Interface::interface_t& iface, play_context_t& ctx, const timing_t& timing) {
  // Each cost is optional and is pushed on its own branch of moment 1, so a missing one holds up
  // none of the others. An unset real is not a number; an unset integer is `none`.
  const Interface::node_handle_t at = ctx.wait(ctx.a, timing.moment1);
  if (!std::isnan(hp)) at->push(iface.hp_figures(hp, hp_second, false));
  if (consumed != none) at->push(Interface::make_consumed_callback(iface, consumed, consumed_extra, false));
  if (tp != none) at->push(Interface::make_tp_callback(iface, tp, tp_second, unit, false));
  // This test also keeps the precondition of shown_dp, which cannot take a value that is not a
  // number.
  if (!std::isnan(dp)) at->push(Interface::make_dp_callback(iface, shown_dp(dp), false));
  // The voices have a wait of their own: with moment 6 at 1.5 s they start at 1.75 s.
  if (voices) ctx.wait(ctx.a, timing.moment6 + cost_voice_lag)->push(iface.voice_list(voices, {}));
}

void add_valet_cockpit_so::run(Interface::interface_t& iface, play_context_t& ctx, const timing_t& timing) {
  ctx.wait(ctx.a, timing.moment4)
      ->push(iface.add_valet_cockpit(panel.key, panel.unit, panel.level, panel.hp, panel.hp_max, panel.slot_word,
                                     panel.slot_flag));
}

// Puts the panel behind a node the caller chooses instead of a moment, and stores the new handle
// in `last` so that the caller can chain further steps to it.
void add_valet_cockpit_t::work(push_handle_t& last, Interface::interface_t& iface, const push_handle_t& after) {
  last = after->push(iface.add_valet_cockpit(panel.key, panel.unit, panel.level, panel.hp, panel.hp_max,
                                             panel.slot_word, panel.slot_flag));
}

void show_alert_so::run(Interface::interface_t& iface, play_context_t& ctx, const timing_t& timing) {
  ctx.wait(ctx.a, timing.moment3)->push(iface.alert(on));
}

void show_anacoustic_so::run(Interface::interface_t& iface, play_context_t& ctx, const timing_t& timing) {
  ctx.wait(ctx.a, timing.moment3)->push(iface.anacoustic(on));
}

void show_loss_so::run(Interface::interface_t& iface, play_context_t& ctx, const timing_t& timing) {
  ctx.wait(ctx.a, timing.moment3)->push(iface.show_loss(on, false));
}

void show_dark_so::run(Interface::interface_t& iface, play_context_t& ctx, const timing_t& timing) {
  ctx.wait(ctx.a, timing.moment3)->push(Interface::make_dark_callback(iface, strength, kind));
}

void time_stop_so::keep(std::shared_ptr<const void>* const slot, std::shared_ptr<const void> handle) {
  // Does nothing without a slot, and an empty handle leaves the one already kept in place instead
  // of clearing it.
  if (slot != nullptr && handle) *slot = std::move(handle);
}

void time_stop_so::run(Interface::interface_t& iface, play_context_t& ctx, const timing_t& timing) {
  // The callback captures this pointer and not the suborder, so the suborder may be gone when it
  // is called. What the pointer leads to must still be alive then, unless the pointer is null.
  std::shared_ptr<const void>* const slot = holder;
  ctx.wait(ctx.a, timing.moment6)->push(iface.time_stop([slot](std::shared_ptr<const void> handle) {
    keep(slot, std::move(handle));
  }));
}

void actor_condition_so::run(Interface::interface_t& iface, play_context_t& ctx, const timing_t& timing) {
  // `last` is tested first and wins over `late`: with both set the conditions change at moment 7,
  // with only `late` at moment 6, and with neither at moment 4.
  const double moment = last ? timing.moment7 : late ? timing.moment6 : timing.moment4;
  ctx.wait(ctx.a, moment)->push(iface.conditions(unit, conditions, extra));
}

void change_aura_so::run(Interface::interface_t& iface, play_context_t& ctx, const timing_t& timing) {
  ctx.wait(ctx.a, timing.moment4)->push(Interface::make_change_aura_callback(*iface.impl, unit, aura, on));
}

void change_face_so::run(Interface::interface_t& iface, play_context_t& ctx, const timing_t& timing) {
  ctx.wait(ctx.a, timing.moment6)->push(Interface::make_change_face_callback(*iface.impl, unit, face));
}

void set_pasive_so::run(Interface::interface_t& iface, play_context_t& ctx, const timing_t& timing) {
  ctx.wait(ctx.a, timing.moment3)->push(iface.set_passive(unit, passive, on, restart));
}

// A log line can be tied to moments 1 to 8 through these forms, which share the one work() above
// and differ only in the wait node they are given.
template class show_log_t<1>;
template class show_log_t<2>;
template class show_log_t<3>;
template class show_log_t<4>;
template class show_log_t<5>;
template class show_log_t<6>;
template class show_log_t<7>;
template class show_log_t<8>;

}  // namespace tovrane::battle::act
