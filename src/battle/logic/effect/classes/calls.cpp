// Showing called units (`base_call_t::present_called_units`) and the enemies' call of units of
// one kind, of the floor's races or of the skill's "deliverable" stages around the player and
// the allies (`e_summon_t`), with its judge. The kinds are drawn on a private copy of the user's
// controller generator, which moves one step per use; the cells are shuffled on the floor
// state's placement stream.
#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "battle/act/suborders/suborders.h"
#include "battle/logic/action_context.h"
#include "battle/logic/controllers/controllers.h"
#include "battle/logic/draws/draws.h"
#include "battle/logic/effect/classes/call_steps.h"
#include "battle/logic/effect/classes/summon_effects.h"
#include "battle/logic/effect/helpers/moved_units.h"
#include "battle/logic/effect/helpers/warp_summon_helpers.h"
#include "battle/logic/orders/effect_orders.h"
#include "battle/logic/orders/log_orders.h"
#include "battle/logic/orders/unit_state_orders.h"
#include "battle/logic/unit_sides.h"
#include "battle/unit/npc_unit.h"
#include "battle/unit/player_unit.h"
#include "data/config/bt_param.h"
#include "data/state/tables/floor_streams.h"
#include "tlib/rounding.h"

namespace tovrane::battle::logic {

// Of the fall code and the view scope, above this folder.
bool any_boss_alive(const system_t& system);
// The map is keyed by unit id. `present_called_units` starts a unit's figure hidden while the
// token stored here is alive, and hands the token to the figure's actor as its owner.
std::map<std::int32_t, std::weak_ptr<void>> refresh_called_units_view(system_t& system, act::action_t& action,
                                                                     const std::vector<std::shared_ptr<unit::unit_t>>& units);

namespace {

// Cleared from a skill record's id before the id is used to look up its config entry.
constexpr std::uint32_t record_id_flag = 0x800000u;
// A row limit with this value makes `judge_e_summon` answer 0 without counting.
constexpr std::int32_t no_limit = 0x7FFFFFFF;
constexpr std::int32_t hidden_figure_mode = 4;
constexpr std::int32_t reinforcement_reaction = 13;
constexpr std::int32_t spawn_option = 1;  // the spawner's unused value

using unit_list = std::vector<std::shared_ptr<unit::unit_t>>;
using kind_list = std::vector<const info::unitinf_t*>;

// Up to `tries` draws from the weighted ids while fewer than `wanted` kinds are listed; ids
// without a unit record are skipped.
void draw_kinds(const data::weighted_id_list& list, Xorshift::xorshift_t<64>& draws, const std::size_t wanted,
                const std::int32_t tries, kind_list& kinds) {
  // An id without a unit record still uses up a try, so the list can end shorter than `wanted`.
  for (std::int32_t i = 0; i < tries && kinds.size() < wanted; ++i) {
    const data::weighted_id_t* picked = data::weighted_pick(draws, list, list.sum);
    // A null pick ends all the remaining tries, not just this one.
    if (picked == nullptr) return;
    if (const info::unitinf_t* kind = info::unitinf_find(picked->value)) kinds.push_back(kind);
  }
}

// The kinds to call: n copies of one unit (source > 0), the floor's races (0 and below -2), the
// "deliverable" stage of the summon counter (-1) or the stages in turn (-2).
kind_list call_kinds(system_t& system, ai_t& controller, const info::skillinf_t& record, const std::int32_t source,
                     const std::size_t wanted) {
  kind_list kinds;
  // Twice the wanted number plus 10, so 3 wanted kinds get 16 tries. The clamp keeps the sum
  // inside a signed 32-bit value: 0x3FFFFFF0 * 2 + 10 is 0x7FFFFFEA.
  const std::int32_t tries = static_cast<std::int32_t>(std::min<std::size_t>(wanted, 0x3FFFFFF0u)) * 2 + 10;
  if (source > 0) {
    // An id without a record leaves the list empty, which makes the caller answer false.
    if (const info::unitinf_t* kind = info::unitinf_find(source)) kinds.assign(wanted, kind);
    return kinds;
  }
  if (source == 0 || source < -2) {
    // This branch draws from the system's race distributer and leaves the controller's generator
    // alone.
    system_t::race_distributer_t& races = system.make_race_distributer();
    for (std::int32_t i = 0; i < tries && kinds.size() < wanted; ++i) {
      const auto race = static_cast<std::int32_t>(races.draw(gameid::RACE_ID{0}));
      if (const info::unitinf_t* kind = info::unitinf_find(race)) kinds.push_back(kind);
    }
    return kinds;
  }
  const value_node& entry =
      btparam_find(static_cast<std::int32_t>(static_cast<std::uint32_t>(record.id()) & ~record_id_flag));
  if (source == -1) {
    // The caller raises `summon_count` only after this function returns, so the stage is chosen by
    // the count before this call.
    const data::weighted_id_list stage = btparam_deliverable(entry, controller.summon_count, true);
    if (stage.entries.empty()) return kinds;
    // Taken only once the stage is known to have entries, so an empty stage returns without
    // touching the generator.
    Xorshift::xorshift_t<64> draws = draw_copy(controller.randoms[0]);
    draw_kinds(stage, draws, wanted, tries, kinds);
    return kinds;
  }
  const value_node* stages = entry.find("deliverable");
  const value_array* array = stages != nullptr && stages->is_array() ? stages->array() : nullptr;
  const std::size_t count = array != nullptr ? array->size() : 0;
  if (count == 0) return kinds;
  Xorshift::xorshift_t<64> draws = draw_copy(controller.randoms[0]);
  data::weighted_id_list current;
  for (std::int32_t i = 0; i < tries && kinds.size() < wanted; ++i) {
    // Try i loads stage i, and past the end the last stage stays in use. With 2 stages, try 0 uses
    // stage 0 and every later try uses stage 1. A try that yields no kind still moves on to the
    // next stage.
    if (static_cast<std::size_t>(i) < count) current = btparam_deliverable(entry, static_cast<std::uint32_t>(i), true);
    // The limit of one more than the present size and the single try make this exactly one draw
    // from the current stage.
    draw_kinds(current, draws, kinds.size() + 1, 1, kinds);
  }
  return kinds;
}

// The called units' level: the row's level (above 0) or the floor level plus it, times the
// factor rounded half to even, within 1 to 99.
std::int32_t call_level(const system_t& system, const std::int32_t base, const float factor) {
  // Widened to 64 bits so that the sum cannot overflow. A base of -2 on a floor of level 10 gives
  // 8, and a factor of 1.5 then gives 12; a base of 0 gives the floor level itself.
  const std::int64_t level = base > 0 ? base : std::int64_t{base} + system.floor_mode.level;
  const float scaled = round_even_float(static_cast<float>(level) * factor);
  // Written as a negated comparison so that a NaN also ends as level 1. The upper bound is tested
  // before the cast, because converting a float too large for the integer is undefined.
  if (!(scaled >= 1.0f)) return 1;
  return scaled > 99.0f ? 99 : static_cast<std::int32_t>(scaled);
}

}  // namespace

// Answers false only for an empty list, and callers write their log line on true. With
// `figures_made` no actor is made here, but the units are still listed by kind and queued as
// moved.
bool base_call_t::present_called_units(const unit_list& units, const bool keep_turn_state, const std::int32_t mode,
                                       const bool show, const std::shared_ptr<std::int32_t>& hold_token,
                                       const bool figures_made) {
  if (units.empty()) return false;
  const std::map<std::int32_t, std::weak_ptr<void>> hidden = refresh_called_units_view(*system, *act, units);
  for (const std::shared_ptr<unit::unit_t>& unit : units) {
    if (auto* npc = dynamic_cast<unit::npc_unit_t*>(unit.get())) {
      ai_t& controller = get_ai(*npc);
      if (!keep_turn_state) controller.turn_flags.fill(true);
      controller.summoned = true;
    }
    bool presented = figures_made;
    if (!figures_made) {
      const auto token = hidden.find(unit->id);
      // An entry whose token has expired counts as not hidden, so the figure gets the caller's
      // `mode`.
      const bool starts_hidden = token != hidden.end() && !token->second.expired();
      std::unique_ptr<act::add_actor_t> actor =
          make_add_actor(unit, static_cast<gameid::UNIT_ID>(unit->id), unit->hp_now(), unit->max_hp(),
                         sorted_icon_conditions(*unit), passive_marks(*unit),
                         starts_hidden ? hidden_figure_mode : mode, show ? 1 : 0, hold_token);
      if (actor) {
        if (token != hidden.end()) actor->owner = token->second;
        act->suborders.push_back(std::move(actor));
        presented = true;
      }
    }
    if (presented) {
      // Made on first use, so it stays null when no unit was presented. A unit without a record is
      // listed as 0, which keeps one entry per presented unit.
      if (!act->called_kinds) act->called_kinds = std::make_unique<std::vector<std::int32_t>>();
      act->called_kinds->push_back(unit->info != nullptr ? unit->info->id() : 0);
    }
    // Done even for a unit whose actor could not be made.
    queue_moved_unit(*unit);
  }
  return true;
}

// Spawns at the target's upper left cell, facing as the target does. Once past the first check it
// answers true, and may add the voice, even if no unit was spawned; only the log line depends on
// that.
bool call_t::apply_to_target(act::subject_t& subject, status_snapshot_t& target) {
  if (subject.result < 2 || !callable_target(*target.unit)) return false;
  const wstring_t line = compose_bt_line(called_units_text);
  const h_rect_t<int> area = target.unit->area();
  unit_list called;
  system->spawn_enemies(called, {area.left, area.top}, target.unit->dir, params->field<std::int32_t>(0x00),
                        spawn_option, false, params->field<float>(0x14));
  if (present_called_units(called, params->field<std::int32_t>(0x04) != 0, 1, true, nullptr)) make_show_log4(*act, line);
  if (context != nullptr && context->source_info != nullptr) subject.voices.push_back(reinforcement_reaction);
  return true;
}

// Picks the kinds first, then shuffled cells, then makes one unit per pair. It answers false when
// there are no kinds, but true when kinds were found and none could be placed.
bool e_summon_t::apply_to_target(act::subject_t& subject, status_snapshot_t& target) {
  if (subject.result < 2 || !callable_target(*target.unit)) return false;
  auto* const caller = dynamic_cast<unit::npc_unit_t*>(user->unit.get());
  if (caller == nullptr) return false;  // the player has no controller to draw on
  ai_t& controller = get_ai(*caller);
  // A negative number becomes 0, which leaves the kind list empty.
  const std::int32_t wanted = std::max(0, params->field<std::int32_t>(0x08));
  const kind_list kinds =
      call_kinds(*system, controller, *record, params->field<std::int32_t>(0x00), static_cast<std::size_t>(wanted));
  // Raised before the empty check, so a call that finds no kind still moves a source of -1 on to
  // the next stage.
  ++controller.summon_count;
  if (kinds.empty()) return false;

  unit_list anchors;
  if (std::shared_ptr<unit::unit_t> player = system->player()) anchors.push_back(std::move(player));
  system->for_each_ally([&anchors](const std::shared_ptr<unit::unit_t>& ally) { anchors.push_back(ally); });
  const info::unitinf_t& first = *kinds.front();
  // The candidate cells are tested for the first kind only. Other kinds may need different ground,
  // so the loop below looks for a free cell again for each kind.
  const placement_query_t first_query = called_kind_query(*system, first);
  const std::vector<candidate_cell_t> cells = e_summon_candidates(
      anchors, params->field<std::int32_t>(0x10), kinds.size(),
      [&first_query](const candidate_cell_t& cell) { return is_cell_placeable(first_query, {cell.x, cell.y}); },
      user->unit->area(), data::placement_stream());

  const std::int32_t level = call_level(*system, params->field<std::int32_t>(0x04), params->field<float>(0x14));
  // Needs all three: an enemy user, a row value above 0.5 and a living boss. It holds for every
  // unit of this call.
  const bool strong = enemy_byte(*user->unit) != 0 && params->field<float>(0x18) > 0.5f && any_boss_alive(*system);
  unit_list called;
  // Kinds and cells are paired by index, and the shorter list ends the loop: 5 kinds with 3 cells
  // give at most 3 units. A pair without a free cell is dropped and its kind is not tried
  // elsewhere.
  for (std::size_t k = 0; k < kinds.size() && k < cells.size(); ++k) {
    const info::unitinf_t& kind = *kinds[k];
    const candidate_cell_t& candidate = cells[k];
    const std::optional<horizontal_t<int>> cell =
        free_cell_for_kind(*system, kind, {candidate.x, candidate.y}, candidate.facing);
    if (!cell) continue;
    if (auto made = summon_called_unit(*system, kind, *cell, candidate.facing, 1, level, strong, true)) {
      called.push_back(std::move(made));
    }
  }
  const wstring_t line = compose_bt_line(called_units_text);
  if (present_called_units(called, false, 1, true, nullptr)) make_show_log4(*act, line);
  return true;
}

// Answers 2 only when the living enemies exceed the limit: with a limit of 4, four enemies give 0
// and five give 2.
std::int32_t judge_e_summon(unit::unit_t& user, unit::unit_t&, const info::skillinf_t& row, std::int32_t) {
  const std::int32_t limit = params_of(&row)->field<std::int32_t>(0x0C);
  if (limit == no_limit || user.system == nullptr) return 0;
  std::int32_t living = 0;
  for (const auto& [id, unit] : user.system->units) {
    // The user is not excluded, so an enemy user that passes both tests counts towards its own
    // limit.
    if (unit && enemy_byte(*unit) != 0 && callable_target(*unit)) ++living;
  }
  return living > limit ? 2 : 0;
}

}  // namespace tovrane::battle::logic
