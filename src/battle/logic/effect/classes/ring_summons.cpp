// Summons around the user (`y_summon_t`: the floor's races in the ring of cells around it, those
// in front first) and around the bosses (`z_summon_t`: one kind, away from the player's side),
// with their judges. Both draw on a private copy of the user's controller's summon generator,
// which moves one step per use; the judges' chances on its roll generator.
#include <algorithm>
#include <cmath>
#include <deque>
#include <vector>

#include "battle/logic/controllers/controllers.h"
#include "battle/logic/draws/draws.h"
#include "battle/logic/draws/shuffles.h"
#include "battle/logic/effect/classes/call_steps.h"
#include "battle/logic/effect/classes/summon_effects.h"
#include "battle/logic/effect/conditions/condition_machinery.h"
#include "battle/logic/effect/helpers/display_changes.h"
#include "battle/logic/effect/helpers/roll_generator.h"
#include "battle/logic/effect/helpers/warp_summon_helpers.h"
#include "battle/logic/orders/log_orders.h"
#include "battle/logic/unit_sides.h"
#include "battle/stratum/grid.h"
#include "battle/system/services.h"
#include "battle/unit/lower.h"
#include "battle/unit/npc_unit.h"
#include "data/config/bt_config.h"
#include "data/drop/game_mode.h"
#include "data/info/floor_records.h"
#include "data/random/xorshift_draws.h"
#include "data/state/tables/floor_state.h"
#include "data/state/tables/floor_summons.h"

namespace tovrane::battle::logic {
namespace {

// Calls new units onto free cells around the caller or around the bosses, and judges beforehand
// whether such a call is worth using. Each `apply_to_target` checks target and caller, settles
// kinds, level and cells, shuffles with a copy of the caller's summon generator, and hands the
// units it made to `present_called_units`. The ring call also raises a counter in the floor state
// that its judge reads, which limits it to one use. The boss call and its judge share
// `count_ordinary_enemies`, so both measure the limit against the same units.
constexpr std::int32_t no_condition = static_cast<std::int32_t>(0x80000000u);
constexpr std::int32_t marked_level_entry = 119;
// The last mask has two bits, and either of them is enough for the tests here.
constexpr std::uint8_t ordinary_enemy = 0x01, boss_enemy = 0x02, marked_enemy = 0x0C;
// The summon generator is made on first use from the unit's own seed this many steps on.
constexpr std::uint64_t summon_generator_lead = 7;

using unit_list = std::vector<std::shared_ptr<unit::unit_t>>;
using cell_list = std::vector<horizontal_t<int>>;

Xorshift::xorshift_t<64>& summon_generator_of(unit::npc_unit_t& unit) {
  ai_t& controller = get_ai(unit);
  // The generator stays in the controller, so later uses continue its sequence instead of starting
  // again from the seed. It is returned by reference so that callers reach the stored one.
  if (!controller.summon_generator) {
    controller.summon_generator = std::make_unique<Xorshift::xorshift_t<64>>(unit.seeds);
    controller.summon_generator->discard(summon_generator_lead);
  }
  return *controller.summon_generator;
}

// The user's level less the floor level's offset of its table (the bosses' or the others') and,
// for a marked enemy, the configured bonus; at least 1.
std::int32_t ring_level(const system_t& system, const unit::unit_t& user) {
  // Held in 64 bits so that the subtractions cannot overflow before the clamp: level 10 less 3 and
  // 8 gives -1, which becomes 1.
  std::int64_t level = user.level();
  if (system.difficulty != nullptr) {
    const std::int32_t floor_level = system.floor_mode.level;
    level -= (enemy_byte(user) & boss_enemy) != 0 ? system.difficulty->level_offset_alt(floor_level)
                                                  : system.difficulty->level_offset(floor_level);
  }
  if ((enemy_byte(user) & marked_enemy) != 0) level -= btconfig_int(marked_level_entry, 0);
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(level, 1, 0x7FFFFFFF));
}

// The conditions of the row's two words, those that are none or missing left out.
std::vector<const info::conditioninf_t*> ring_conditions(const effect_params_t& block) {
  std::vector<const info::conditioninf_t*> conditions;
  for (const std::size_t offset : {std::size_t{0x0C}, std::size_t{0x10}}) {
    const std::int32_t id = block.field<std::int32_t>(offset);
    // The two words are checked separately, so one can be empty while the other counts; equal ids
    // are both kept.
    if (id == 0 || id == no_condition) continue;
    if (const info::conditioninf_t* condition = info::conditioninf_find(id)) conditions.push_back(condition);
  }
  return conditions;
}

// The judges' last step: a chance of 0 or less fails, 1 or more holds, any other holds against a
// draw of the user's roll generator.
std::int32_t judge_by_chance(unit::unit_t& user, const double chance) {
  // Written as a negation so that NaN fails as well.
  if (!(chance > 0.0)) return 2;
  // Certain outcomes return before the generator is touched, so they use up no draw. A user that
  // is not an `npc_unit_t` can therefore still pass here, but not with a fractional chance.
  if (chance >= 1.0) return 0;
  auto* const npc = dynamic_cast<unit::npc_unit_t*>(&user);
  if (npc == nullptr) return 2;
  return Xorshift::xorshift_chance(roll_generator_of(*npc), chance) ? 0 : 2;
}

// The cells of the unit's area widened by `r` on each side, row by row.
void push_rect_cells(cell_list& cells, const unit::unit_t& unit, const std::int32_t r) {
  const h_rect_t<int> area = unit.area();
  // The area is half open: a one-cell unit at (4, 4) with `r` = 1 gives x and y from 3 to 5, 9
  // cells. Overlapping units give duplicates, which `sort_cells` removes.
  for (std::int32_t y = area.top - r; y < area.bottom + r; ++y) {
    for (std::int32_t x = area.left - r; x < area.right + r; ++x) cells.push_back({x, y});
  }
}

void sort_cells(cell_list& cells) {
  // `std::unique` drops only neighbouring duplicates, so the sort has to come first.
  std::ranges::sort(cells, cell_order{});
  cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
}

}  // namespace

std::int32_t count_ordinary_enemies(system_t& system) {
  std::int32_t count = 0;
  for (const auto& [id, unit] : system.units) {
    if (unit && (enemy_byte(*unit) & ordinary_enemy) != 0 && callable_target(*unit)) ++count;
  }
  return count;
}

bool y_summon_t::apply_to_target(act::subject_t& subject, status_snapshot_t& target) {
  if (subject.result < 2 || !callable_target(*target.unit)) return false;
  auto* const caller = dynamic_cast<unit::npc_unit_t*>(user->unit.get());
  if (caller == nullptr) return false;  // the player has no controller to draw on
  data::floor_state_t& state = data::floor_state_for_change(data::battle_state());
  // Counted before anything is placed, so a call that then finds no kind or no ring still uses up
  // the floor's one ring summon.
  ++data::y_summon_count(state);
  data::random_summon_done(state) = false;

  const std::int32_t wanted = placeable_count(params->field<std::int32_t>(0x00));
  std::vector<const info::unitinf_t*> kinds;
  system_t::race_distributer_t& races = system->make_race_distributer();
  // The bound keeps draws without a unit record from looping forever: for 3 wanted units there are
  // at most 16 draws. Fewer kinds than wanted are accepted.
  for (std::int64_t i = 0; i < 2 * std::int64_t{wanted} + 10 && std::ssize(kinds) < wanted; ++i) {
    if (const info::unitinf_t* kind = info::unitinf_find(static_cast<std::int32_t>(races.draw(gameid::RACE_ID{0})))) {
      kinds.push_back(kind);
    }
  }
  // Puts the kinds in record order, so that the shuffles below start from an order that does not
  // hang on the order of the draws.
  std::ranges::stable_sort(kinds, unit_record_less);
  if (kinds.empty()) return false;

  unit::unit_t& caller_unit = *user->unit;
  const h_rect_t<int> area = caller_unit.area();
  const angle_ordered_cells ring = ring_cells_by_angle(area, caller_unit.dir);
  if (ring.empty()) return false;
  const stratum::grid_fpoint centre = stratum::grid_rect_center(area);
  const std::int32_t level = ring_level(*system, caller_unit);
  const std::vector<const info::conditioninf_t*> conditions = ring_conditions(*params);
  Xorshift::xorshift_t<64> draws = draw_copy(summon_generator_of(*caller));

  std::vector<const info::unitinf_t*> bag;
  std::deque<std::pair<float, horizontal_t<int>>> queue;
  unit_list called;
  for (std::int32_t i = 0; i < wanted; ++i) {
    // The bag is refilled and reshuffled only when empty, so each entry is used once per round:
    // with 3 kinds and 5 units, all 3 come once and then 2 of a new shuffle.
    if (bag.empty()) {
      bag = kinds;
      shuffle_ids(bag, draws);
    }
    const info::unitinf_t& kind = *bag.back();
    bag.pop_back();
    // When the ring has been gone through, it starts again from the front: in a ring of 12, the
    // 13th unit tries the first cell once more.
    if (queue.empty()) queue.assign(ring.begin(), ring.end());
    const auto [key, candidate] = queue.front();
    // The unsigned cast lets one comparison reject negative facings too, which give -1. Otherwise
    // the cell's direction is turned by the caller's facing: 6 with facing 3 gives 9 % 8 = 1.
    const std::int32_t hint =
        static_cast<std::uint32_t>(caller_unit.dir) < 8 ? (stratum::angle_to_direction(key) + caller_unit.dir) % 8 : -1;
    // One attempt per unit: if no cell is found, the kind and the ring cell are spent and the loop
    // goes on, so fewer units than wanted may appear.
    if (const std::optional<horizontal_t<int>> cell = free_cell_for_kind(*system, kind, candidate, hint)) {
      // The angle runs from the area's centre to the chosen cell, so the new unit looks away from
      // the caller.
      const std::int32_t facing = stratum::angle_to_direction(
          cell_angle(static_cast<float>(cell->x) - centre.x, static_cast<float>(cell->y) - centre.y));
      if (auto made = summon_called_unit(*system, kind, *cell, facing, 1, level, false, true)) {
        for (const info::conditioninf_t* condition : conditions) {
          add_condition(made.get(), *made, *condition, 0, params->field<std::int32_t>(0x08), 0);
        }
        subject_for_unit(*act, *made).result = 2;
        called.push_back(std::move(made));
      }
    }
    queue.pop_front();
  }
  const wstring_t line = compose_bt_line(called_units_text);
  // With no units called, the presentation returns false and the line is not shown, yet the effect
  // still counts as applied.
  if (present_called_units(called, true, 2, true, nullptr)) make_show_log4(*act, line);
  return true;
}

bool z_summon_t::apply_to_target(act::subject_t& subject, status_snapshot_t& target) {
  if (subject.result < 2 || !callable_target(*target.unit)) return false;
  auto* const caller = dynamic_cast<unit::npc_unit_t*>(user->unit.get());
  if (caller == nullptr) return false;  // the player has no controller to draw on
  // The smaller of the units per use and the room left under the limit: with 4 and 6 and 3
  // ordinary enemies standing, 3 are called. At or over the limit nothing is called.
  const std::int32_t count = std::min<std::int32_t>(params->field<std::uint8_t>(0x04),
                                                    params->field<std::uint8_t>(0x05) - count_ordinary_enemies(*system));
  if (count < 1) return false;
  const info::unitinf_t* const kind = info::unitinf_find(params->field<std::int32_t>(0x00));
  if (kind == nullptr) return false;
  // The level is the target's, without the offsets the ring summon takes off.
  const std::int32_t level = target.unit->level();

  cell_list party_zone, boss_zone;
  for (const auto& [id, unit] : system->units) {
    if (!unit || !callable_target(*unit)) continue;
    // The player's side keeps a margin of one cell while the bosses reach two, so the difference
    // leaves cells near a boss but not touching the party.
    if (party_byte(*unit) != 0) push_rect_cells(party_zone, *unit, 1);
    if ((enemy_byte(*unit) & boss_enemy) != 0) push_rect_cells(boss_zone, *unit, 2);
  }
  sort_cells(party_zone);
  sort_cells(boss_zone);
  if (boss_zone.empty()) return false;
  cell_list cells;
  cell_set_difference(boss_zone, party_zone, cells);
  // If the party's margin covers the whole boss zone, closeness to the party is accepted rather
  // than calling nobody.
  if (cells.empty()) cells = boss_zone;

  Xorshift::xorshift_t<64> draws = draw_copy(summon_generator_of(*caller));
  shuffle_ids(cells, draws);
  std::vector<std::int32_t> facings;
  // Whole rounds of eight are added until there are enough: a count of 10 gives 16 facings, two of
  // each. Up to 8 units therefore all face differently.
  while (std::ssize(facings) < count) {
    for (std::int32_t facing = 0; facing < 8; ++facing) facings.push_back(facing);
  }
  // Uses the same generator copy after the cells, so swapping the two shuffles would change both
  // results.
  shuffle_ids(facings, draws);

  const placement_query_t query{false, 1, called_kind_size(*kind), kind->id(), system, nullptr};
  unit_list called;
  for (std::int32_t i = 0; i < count && !cells.empty(); ++i) {
    // Cells are taken from the back until one unit stands. A rejected cell is not tried again,
    // since `query` is the same for all units of this call.
    while (!cells.empty()) {
      const horizontal_t<int> cell = cells.back();
      cells.pop_back();
      if (!is_cell_placeable(query, cell)) continue;
      const std::int32_t facing = facings.empty() ? caller->dir : facings.back();
      auto made = summon_called_unit(*system, *kind, cell, facing, 1, level, false, true);
      if (!made) continue;
      // The facing is used up only once a unit was made, so a failed attempt leaves it for the
      // next cell.
      if (!facings.empty()) facings.pop_back();
      subject_for_unit(*act, *made).result = 2;
      called.push_back(std::move(made));
      break;
    }
  }
  if (called.empty()) return false;
  const std::int32_t text = params->field<std::int32_t>(0x08);
  const unit::unit_t& first = *called.front();
  const wstring_t line = compose_bt_line(text != 0 ? text : called_units_text,
                                         [&first](bt_message_t& message) { append_unit_name(message, first); });
  if (present_called_units(called, true, 5, true, nullptr)) make_show_log4(*act, line);
  return true;
}

std::int32_t judge_y_summon(unit::unit_t& user, unit::unit_t&, const info::skillinf_t& row, std::int32_t) {
  const data::floor_state_t& state = data::floor_state(data::battle_state());
  if (data::game_mode_state().adjust_flag != 0 || data::y_summon_count(state) >= 1) return 2;
  // While this flag is set, the judge holds without looking at health or chance; `apply_to_target`
  // clears it again.
  if (data::random_summon_done(state)) return 0;
  const double hp = user.hp_raw();
  double ratio = 0.0;
  if (hp >= 1.0) {
    const double cap = std::max(1.0, user.max_hp());
    // Health above the maximum counts as full, and the cap of at least 1 avoids a division by
    // zero. Health below 1 leaves the ratio at 0, in the lowest band.
    ratio = std::min(hp, cap) / cap;
  }
  const effect_params_t& block = *params_of(&row);
  // The bands are thirds: 30 of 120 health is 0.25 and takes the first chance, 60 of 120 is 0.5
  // and takes the second, and from two thirds upwards the summon is pointless.
  if (ratio < 0.3333333333) return judge_by_chance(user, block.field<float>(0x18));
  if (ratio < 0.6666666666) return judge_by_chance(user, block.field<float>(0x14));
  return 2;
}

std::int32_t judge_z_summon(unit::unit_t& user, unit::unit_t&, const info::skillinf_t& row, std::int32_t) {
  if (user.system == nullptr) return 2;
  const effect_params_t& block = *params_of(&row);
  const std::int32_t ordinary = count_ordinary_enemies(*user.system);
  const double none_chance = block.field<float>(0x18), scale_chance = block.field<float>(0x14);
  // Comes before the limit test and the interpolation, so a certain call with no ordinary enemies
  // standing needs no further check.
  if (ordinary <= 0 && none_chance >= 1.0) return 0;
  if (ordinary > block.field<std::uint8_t>(0x05)) return 2;
  const std::int32_t scale = block.field<std::uint8_t>(0x07);
  // `t` is 1 with no ordinary enemies and 0 at `scale`. With scale 4 and 1 enemy it is -3 / -4 =
  // 0.75, so chances of 0.2 at the scale and 0.6 at none give 0.5. Beyond the scale `t` turns
  // negative and the chance runs on past the scale's value. A scale of 0 would divide by zero and
  // takes 1 instead.
  const double t = scale == 0 ? 1.0 : static_cast<double>(ordinary - scale) / static_cast<double>(0 - scale);
  const double chance = scale_chance == none_chance ? scale_chance : scale_chance + (none_chance - scale_chance) * t;
  return judge_by_chance(user, chance);
}

}  // namespace tovrane::battle::logic
