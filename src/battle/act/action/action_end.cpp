// The end of an action: its suborders, the deaths it caused, the batch token's release, how long
// the battle's input waits, and the gates later orders of the batch wait behind.
#include <algorithm>
#include <memory>
#include <string>

#include "battle/act/action/action_build.h"
#include "battle/act/orders/death_staging.h"
#include "battle/hud/callbacks.h"
#include "battle/presentation/callbacks/interface_callbacks.h"
#include "battle/presentation/chains/timeline.h"
#include "battle/presentation/commands/moves.h"
#include "battle/presentation/facade/interface.h"
#include "battle/system/system.h"
#include "data/config/bt_config.h"
#include "data/text/bt_text_markup.h"

namespace tovrane::battle::act {

namespace {

// The player's death line (a log message, as the other death lines), the configured death sound
// of the kind that has one and its effect.
constexpr std::int32_t death_line_category = 2;
constexpr std::int32_t player_death_text = 110;
constexpr std::int32_t death_sound_text = 316;
constexpr std::int32_t death_sound_volume_entry = 161;
constexpr std::int32_t sounding_death_kind = 1011;
constexpr std::int32_t death_sound_effect = 45;
constexpr double death_effect_delay = 0.1;

// The user's line when a unit it cared for fell.
constexpr std::int32_t fallen_voice_kind = 2;

// The input waits this long after the action's last moment.
constexpr double input_hold_after = 0.2;
// The own gate opens this long after the hit (just after it with a warp).
constexpr double own_gate_after_hit = 0.4;
constexpr double own_gate_after_warp_hit = 0.005;
// The radar's ping counter an action at the player clears.
constexpr std::int32_t radar_clear_index = 13;

wstring_t player_death_line(const death_record_t& record) {
  bt_message_t message{battle_text(death_line_category, player_death_text), 0};
  message.colored_categorized_text(record.kind, bt_colour_party_unit);
  return wstring_t(message.text.c_str(), static_cast<int>(message.text.size()));
}

// Where the death lines go: after L1, or after L2 for a unit already counted; each anchor moves
// on to its last line so that the lines follow one another in record order.
struct death_anchors_t {
  Interface::node_handle_t l1;
  Interface::node_handle_t l2;
  Interface::node_handle_t dead_pose;

  Interface::node_handle_t& line_anchor(const death_record_t& record) { return record.repeat ? l2 : l1; }
};

void stage_player_death(action_build_t& build, death_anchors_t& anchors, const death_record_t& record) {
  Interface::interface_t& iface = build.iface;
  const auto token = std::make_shared<int>(0);
  Interface::node_handle_t& anchor = anchors.line_anchor(record);
  anchor = anchor->push(iface.log(build.action.log_key[0], build.action.log_key[1], player_death_line(record)));
  anchors.dead_pose = anchors.dead_pose->push(iface.animate_and_watch(record.unit, dead_motion_code, token, nullptr, false))
                          ->push(iface.keep_alive(record.unit, token));
}

// The kind with its own death sound: the configured sound, then its effect a moment later.
void push_death_sound(action_build_t& build, const Interface::node_handle_t& at, const death_record_t& record) {
  Interface::interface_t& iface = build.iface;
  const float volume = btconfig_float(death_sound_volume_entry, 1.0f);
  at->push(Interface::make_sound_callback(*iface.impl, battle_text(0, death_sound_text), volume));
  const h_rect_t<int>& area = record.view != nullptr ? record.view->area_before : record.area;
  at->push(iface.wait_time(death_effect_delay))->push(iface.effect(death_sound_effect, area, record.unit, area));
}

// A death that is not the player's; answers whether the user should mourn it.
bool stage_other_death(action_build_t& build, death_anchors_t& anchors, const death_record_t& record) {
  action_t& action = build.action;
  Interface::interface_t& iface = build.iface;
  const bool mourned = record.doa == doa_felled && (record.display & 0xFF00u) != 0;
  const bool low_display = (record.display & 0xFFu) != 0;
  auto token = std::make_shared<int>(0);
  bool gone = false;
  push_handle_t start;
  if (record.dead_reason == dead_reason_kill) {
    start = anchors.l1;
    if (record.doa == doa_gone) {
      gone = true;
    } else {
      if (!unit_record_bit(record.master_record, 0x45, 0x40)) {
        const wstring_t text = low_display ? player_death_line(record) : death_message(record, action);
        Interface::node_handle_t& anchor = anchors.line_anchor(record);
        anchor = anchor->push(iface.log(action.log_key[0], action.log_key[1], text));
      }
      if (record.kind == sounding_death_kind) push_death_sound(build, anchors.l1, record);
    }
  } else {
    start = build.ctx.wait(build.ctx.a, build.timing.moment4);
  }
  const bool wait_motion = unit_record_bit(record.master_record, 0x46, 0x04) && record.dead_reason == dead_reason_kill;
  const bool short_wait = unit_record_bit(record.master_record, 0x45, 0x20);
  stage_death(iface, start, record.unit, record.kind, record.area, low_display, (record.display & 0x400u) != 0, gone,
              std::move(token), record.dead_reason, wait_motion, short_wait);
  return mourned;
}

// The deaths, the player's first.
void stage_deaths(action_build_t& build) {
  action_t& action = build.action;
  if (action.deaths.empty()) return;
  const timing_t& timing = build.timing;
  const double td = std::max({timing.moment4, timing.moment6, timing.moment7});
  death_anchors_t anchors{build.ctx.wait(build.ctx.b, td), build.ctx.wait(build.ctx.b, timing.moment7),
                          build.ctx.wait(build.ctx.a, td)};
  for (const death_record_t& record : action.deaths)
    if ((record.display & 0x01u) != 0) stage_player_death(build, anchors, record);
  bool mourned = false;
  for (const death_record_t& record : action.deaths)
    if ((record.display & 0x01u) == 0) mourned = stage_other_death(build, anchors, record) || mourned;
  if (mourned && build.user_is_player() && build.user_speaks() && !action.user.silenced)
    build.ctx.wait(build.ctx.b, timing.moment7)->push(build.iface.voice_line(action.user.unit, fallen_voice_kind, {}));
}

// The battle's input waits for the action, unless it always fast-forwards.
void hold_input(action_build_t& build) {
  Interface::implement_t& owner = *build.iface.impl;
  const bool fast_forward = owner.battle_system().permanent_fast_forward;
  if (!fast_forward && !build.action.keep_input()) {
    const auto hold = std::make_shared<int>(0);
    build.ctx.b.start->push(Interface::make_add_waiting_callback(owner, false, hold));
    const double until = std::max(build.timing.moment5, build.timing.moment7) + input_hold_after;
    build.ctx.wait(build.ctx.b, until)->push(Interface::release_at(owner, hold));
  } else {
    build.ctx.b.start->push(Interface::make_add_waiting_callback(owner, fast_forward, build.counter));
  }
}

// Each unit's wait on `token` on track A, every one watched by `gate`.
void wait_units_on(action_build_t& build, driver::stopper_t& gate, const std::vector<gameid::UNIT_ID>& units,
                   const std::shared_ptr<int>& token) {
  for (const gameid::UNIT_ID unit : units)
    gate.watched.push_back(build.ctx.a.start->push(Interface::make_unit_wait(*build.iface.impl, unit, token)));
}

// The gate behind which `on_enemy_t` and the next actions wait.
void build_gate(action_build_t& build) {
  action_t& action = build.action;
  Interface::implement_t& owner = *build.iface.impl;
  const auto gate = std::make_shared<driver::stopper_t>();
  std::vector<gameid::UNIT_ID> units{action.user.unit};
  for (const subject_t& subject : action.subjects) units.push_back(subject.unit);
  wait_units_on(build, *gate, units, build.counter);
  const Interface::node_handle_t released =
      build.ctx.wait(build.ctx.a, build.timing.moment7)->push(Interface::release_at(owner, build.counter));
  gate->watched.push_back(released);
  const bool player_hit = std::any_of(action.effective.begin(), action.effective.end(),
                                      [](const subject_t* subject) { return (subject->display & 0x01u) != 0; });
  if (action.radar_clear() && player_hit)
    released->push(Interface::make_radar_clear_callback(build.iface, radar_clear_index));
  if (!action.effective.empty() && build.timing.moment5 > build.timing.moment7) {
    const auto late = std::make_shared<int>(0);
    std::vector<gameid::UNIT_ID> late_units;
    for (const subject_t* subject : action.effective) late_units.push_back(subject->unit);
    wait_units_on(build, *gate, late_units, late);
    gate->watched.push_back(build.ctx.wait(build.ctx.a, build.timing.moment5)->push(Interface::release_at(owner, late)));
  }
  build.batch.gate = gate;
}

// The gate of the orders that wait only for the user.
void build_own_gate(action_build_t& build) {
  if ((build.action.user.display & 0xFFu) == 0 || build.animation.empty()) return;
  const timing_t& timing = build.timing;
  const double at = build.action.warp ? timing.hit_end + own_gate_after_warp_hit
                                      : std::max(timing.hit_end + own_gate_after_hit, timing.moment7);
  build.batch.gate_own =
      driver::make_shared_stopper(build.ctx.wait(build.ctx.a, at)->push(Interface::release_at(*build.iface.impl, nullptr)));
}

// Track A held beyond the action, and the actor container held for the warp.
void hold_after(action_build_t& build) {
  action_t& action = build.action;
  Interface::interface_t& iface = build.iface;
  const timing_t& timing = build.timing;
  if (action.extra_hold > 0.0) {
    const auto hold = std::make_shared<int>(0);
    build.ctx.a.start->push(iface.wait_watch(hold));
    build.ctx.wait(build.ctx.b, timing.moment7 + action.extra_hold)->push(Interface::release_at(*iface.impl, hold));
  }
  if (action.warp) {
    const auto hold = std::make_shared<int>(0);
    iface.pre_root()->push(iface.wait_watch(hold));
    build.ctx.wait(build.ctx.b, std::max(timing.moment5 + 0.1, timing.moment7 - 0.5))
        ->push(Interface::release_at(*iface.impl, hold));
  }
}

}  // namespace

void finish_action(action_build_t& build) {
  for (const std::unique_ptr<suborder_t>& suborder : build.action.suborders)
    if (suborder) suborder->run(build.iface, build.ctx, build.timing);
  stage_deaths(build);
  if (build.batch.token) build.batch.release_token(*build.ctx.wait(build.ctx.b, build.timing.moment7));
  hold_input(build);
  build_gate(build);
  build_own_gate(build);
  hold_after(build);
}

}  // namespace tovrane::battle::act
