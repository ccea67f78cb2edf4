// The timed playback of the act unit views in an action: when the reactions start, how an HP
// change shows, the HP changes of units caught in a pile one after another, and what a target
// shows when the action changed nothing on it.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <unordered_set>
#include <utility>
#include <vector>

#include "battle/act/action.h"
#include "battle/act/hp_change.h"
#include "battle/act/timing.h"
#include "battle/act/views.h"
#include "battle/hud/callbacks.h"
#include "battle/presentation/callbacks/placement.h"
#include "battle/presentation/commands/actor_command.h"
#include "battle/presentation/facade/interface.h"
#include "core/sound/voice_table.h"
#include "data/rules/effect_flags.h"

namespace tovrane::battle::act {

namespace {

// The skill record's flag bytes the reactions read.
constexpr std::size_t lead_flags_byte = 0x53;
constexpr std::size_t number_area_byte = 0x51;

// Seconds between a shown HP change and what follows it, and between a number and the extra's.
constexpr double hp_number_pause = 0.4;
// A pile record of the subject's own unit shows this much after its entry's time, and never
// before the first frame.
constexpr double own_pile_delay = 0.05;
constexpr double first_frame = 1.0 / 60.0;

// Voice kinds of a quiet target.
constexpr std::uint32_t quiet_voice = 14;
constexpr std::uint32_t quiet_alt_voice = 40;

// The cell steps of directions 0 to 7.
constexpr std::array<std::array<int, 2>, 8> direction_steps{
    {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}}};

// The height of a quiet target's mark by the direction it faces.
float quiet_mark_height(const std::int32_t turn_to) {
  switch (turn_to) {
    case 0: return 5.0f;
    case 1:
    case 7: return 4.0f;
    case 3:
    case 5: return 2.0f;
    case 4: return 1.0f;
    default: return 3.0f;
  }
}

// `value` - `step` with 32-bit wrapping (unset coordinates stay far away without overflow).
int step_back(const int value, const int step) {
  return static_cast<int>(static_cast<std::uint32_t>(value) - static_cast<std::uint32_t>(step));
}

// The second area of a pile record's number: for a unit that was not pushed, its area moved one
// cell against its direction (the number rises half a cell away from it); else where it ended.
h_rect_t<int> stand_still_area(const pile_record_t& record) {
  if (record.area_after != record.area_before) return record.area_after;
  if (record.direction < 0 || record.direction > 7) return record.area_after;
  const auto [dx, dy] = direction_steps[static_cast<std::size_t>(record.direction)];
  const h_rect_t<int>& area = record.area_after;
  return {step_back(area.left, dx), step_back(area.top, dy), step_back(area.right, dx), step_back(area.bottom, dy)};
}

}  // namespace

double reaction_lead(const action_t& action, const timing_t& timing) {
  const std::uint8_t flags = action.skill.bytes[lead_flags_byte];
  const double span = timing.moment4 - timing.moment1;
  if ((flags & 0x20) != 0) return span;
  if ((flags & 0x40) != 0) return span * 0.5;
  if ((flags & 0x80) != 0) return span * 0.25;
  return 0.0;
}

Interface::node_handle_t show_hp_change(Interface::interface_t& iface, const Interface::node_handle_t& at,
                                        const gameid::UNIT_ID unit, const std::uint32_t flags,
                                        const h_rect_t<int>& position1, const h_rect_t<int>& position2,
                                        const hp_ex* const change, const bool damage, const double extra) {
  Interface::node_handle_t node = at;
  const bool has_extra = extra > 0.0;
  if (change != nullptr) {
    if ((flags & 0x01) != 0) {
      at->push(iface.hp_figures(change->after, change->max, false));
    } else if ((flags & 0x02) != 0) {
      at->push(iface.hp_gauge_by_unit(unit, change->after, change->max));
    }
    at->push(iface.footer_hp(unit, change->after, change->max, change->tag));
    double shown = static_cast<double>(hp_change_clamp(*change));
    if (has_extra) shown -= extra;
    if (!has_extra || !(std::abs(shown) < 0.5))
      node = at->push(Interface::make_area_number_popup_callback(*iface.impl, position1, position2, unit, shown, damage));
  }
  if (has_extra) {
    node->push(iface.wait_time(hp_number_pause))
        ->push(Interface::make_area_number_popup_callback(*iface.impl, position1, position2, unit, extra, false));
  }
  return node;
}

bool unit_t::play(Interface::interface_t& iface, play_context_t& ctx, const timing_t& timing, action_t& action) {
  const double lead = reaction_lead(action, timing);
  Interface::node_handle_t node = ctx.wait(ctx.b, timing.moment4 - lead);
  return react(iface, node, action, lead);
}

bool unit_t::react(Interface::interface_t& iface, Interface::node_handle_t& at, action_t& action,
                   const double /*lead*/) {
  if (!hp && !(extra_hp > 0.0)) return false;
  const pre_unit_t& placed = action.numbers_at_user ? static_cast<const pre_unit_t&>(action.user) : *this;
  const bool before = (action.skill.bytes[number_area_byte] & 0x01) != 0;
  const h_rect_t<int>& position = before ? placed.area_before : placed.area_after;
  const Interface::node_handle_t node = show_hp_change(iface, at, unit, display, position, position, hp.get(),
                                                       data::effect_record_flag(action.skill), extra_hp);
  at = node->push(iface.wait_time(hp_number_pause));
  return true;
}

// One pile record's HP display, at its entry's time after `at` (the subject's own unit a little
// later); it hangs off `at` and does not move it.
void subject_t::show_pile_hp(Interface::interface_t& iface, const Interface::node_handle_t& at,
                             const pile_record_t& record, const h_rect_t<int>& second_area, const double lead) const {
  const std::shared_ptr<pileup_t> entry = record.entry.lock();
  double time = (entry ? entry->time : 0.0) + lead;
  if (record.unit == unit) time = std::max(time + own_pile_delay, first_frame);
  const Interface::node_handle_t node = time > 0.0 ? at->push(iface.wait_time(time)) : at;
  show_hp_change(iface, node, record.unit, record.display, record.area_after, second_area, &record.hp, true, 0.0);
}

bool subject_t::react(Interface::interface_t& iface, Interface::node_handle_t& at, action_t& action,
                      const double lead) {
  if (pile) show_pile_hp(iface, at, *pile, stand_still_area(*pile), lead);
  // The chain is walked once even if it were to lead back into itself.
  std::unordered_set<const pileup_t*> seen;
  for (const pileup_t* entry = chain.get(); entry != nullptr && seen.insert(entry).second; entry = entry->chain.get()) {
    if (entry->pile) show_pile_hp(iface, at, *entry->pile, stand_still_area(*entry->pile), lead);
    if (entry->pile_more) show_pile_hp(iface, at, *entry->pile_more, entry->pile_more->area_before, lead);
  }
  return unit_t::react(iface, at, action, lead);
}

bool subject_t::play(Interface::interface_t& iface, play_context_t& ctx, const timing_t& timing, action_t& action) {
  const double lead = reaction_lead(action, timing);
  Interface::node_handle_t node = ctx.wait(ctx.b, timing.moment4 - lead);
  const bool hit = react(iface, node, action, lead);
  bool quiet = !hit && result < 2;
  if (resources) {
    const bool player = (display & 0x01) != 0;
    const resource_record_t& spent = *resources;
    if (spent.consumed.present != unset_word) {
      if (player) node->push(iface.mp_figures(spent.consumed.first, spent.consumed.second));
      quiet = false;
    }
    if (spent.tp.present != unset_word) {
      if (player) node->push(iface.tp_figures(unit, spent.tp.first, spent.tp.second, false));
      quiet = false;
    }
    if (spent.dp.present != unset_word) {
      if (player) node->push(Interface::make_dp_callback(iface, spent.dp.value, false));
      return true;
    }
  }
  if (!quiet) return true;
  bool voiced = action.force_voice;
  if (!evaded) {
    node = node->push(Interface::make_subject_marker_callback(*iface.impl, area_after, unit, quiet_mark_height(turn_to)));
    voiced = voiced || (((action.user.display & 0xFF) == 0) != ((display & 0xFF) == 0));
  }
  if (voiced && !silenced) {
    const std::int32_t speaker = missed_flag != 0 ? missed_flag : kind;
    std::vector<sound::voice_t> voices{
        {alt_voice ? quiet_alt_voice : quiet_voice, 0, static_cast<std::uint32_t>(speaker)}};
    ctx.wait(ctx.b, timing.moment3)->push(iface.voice(std::move(voices), {}));
  }
  return false;
}

}  // namespace tovrane::battle::act
