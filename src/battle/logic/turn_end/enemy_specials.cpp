// Dormancy and the boss's level at an enemy's turn end.
#include "battle/logic/turn_end/enemy_specials.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "battle/logic/controllers/controllers.h"
#include "battle/logic/effect/classes/progress_effects.h"
#include "battle/logic/geometry/rect_geometry.h"
#include "battle/logic/held_conditions.h"
#include "battle/logic/orders/unit_change_orders.h"
#include "battle/logic/orders/unit_state_orders.h"
#include "battle/logic/range/reach_tests.h"
#include "battle/logic/registry/walk_bodies.h"
#include "battle/logic/report/status_reports.h"
#include "battle/logic/turn_end/condition_advance.h"
#include "battle/logic/unit_sides.h"
#include "battle/stratum/floor.h"
#include "battle/stratum/grid.h"
#include "battle/system/main.h"
#include "battle/system/system.h"
#include "battle/unit/lower.h"
#include "battle/unit/npc_unit.h"
#include "data/passive/passive_queries.h"
#include "data/random/xorshift_draws.h"
#include "data/text/bt_text_markup.h"

namespace tovrane::battle::logic {

// Whether some companion lies in the acting unit's view (npc/view_walks.cpp).
bool any_unit_in_reach(system_t& system, const unit::unit_t& acting, std::int32_t room, const unit::sight_t& view);

namespace {

constexpr std::int32_t permanent_duration = 2147483647;
constexpr std::uint8_t wakes_the_held = 0x04;  // condition flag byte 0x33
constexpr std::int32_t level_up_text = 22;

// Takes every entry of the condition off; the ids before when something went.
bool take_condition(unit::unit_t& unit, const std::int32_t id, std::vector<std::int32_t>& before) {
  // `before` is written only on success, so after a failed call the caller can hand the same list
  // to a second attempt, as `boss_level_change` does. The caches are dropped once the conditions
  // have changed, before a caller reads the ids for its report.
  data::condition_change_t removed = unit.filter_conditions(id);
  if (!removed.changed) return false;
  unit.drop_caches();
  before = std::move(removed.before);
  return true;
}

// Distance is counted in king's moves from the top-left cell of the enemy's area, whatever its
// size. An enemy at (6, 6) with an exit at (5, 7) has dx 1 and dy 1 and is near; at (7, 6) dx is 2
// and it is not. The coordinates are widened to 64 bits so that the subtraction can't overflow.
bool near_room_exit(const system_t& system, const unit::unit_t& enemy, const std::int32_t room) {
  const h_rect_t<int> area = enemy.area();
  for (const stratum::grid_no exit : stratum::room_exit_cells(system.floor, room)) {
    const horizontal_t<int> cell = stratum::grid_cell_from_index(exit);
    const std::int64_t dx = std::llabs(std::int64_t{cell.x} - area.left);
    const std::int64_t dy = std::llabs(std::int64_t{cell.y} - area.top);
    if (std::max(dx, dy) <= 1) return true;
  }
  return false;
}

// The highest single value counts, and the number of times a passive is held does not: values of
// 0.2 and 0.3 give 0.3. Without a positive value the chance stays 0.
double dormancy_chance(unit::unit_t& enemy) {
  double chance = 0.0;
  for (const auto& [passive, count] : enemy.collect_passives(dormancy_kind)) {
    chance = std::max(chance, static_cast<double>(passive->protector_bonus()));
  }
  return chance;
}

// The generator is made from the enemy's seeds on first use and then kept by its controller, so
// later rolls continue one sequence. Making it anew for each roll would repeat the first draw as
// long as the seeds stay the same.
Xorshift::xorshift_t<64>& dormancy_generator_of(unit::npc_unit_t& enemy) {
  ai_t& controller = get_ai(enemy);
  if (!controller.dormancy_generator) controller.dormancy_generator = std::make_unique<Xorshift::xorshift_t<64>>(enemy.seeds);
  return *controller.dormancy_generator;
}

// Falls dormant on the roll: the held condition for good, reported.
bool fall_dormant(unit::npc_unit_t& enemy, order_list& orders, const std::shared_ptr<unit::unit_t>& source) {
  if (!Xorshift::xorshift_chance(dormancy_generator_of(enemy), dormancy_chance(enemy))) return false;
  const info::conditioninf_t* const held = info::conditioninf_find(dormant_condition);
  if (held == nullptr) return false;
  const data::condition_change_t added = enemy.add_condition(*held, permanent_duration);
  // Without a change nothing is reported and the enemy counts as awake, so its turn end goes on.
  if (!added.changed) return false;
  enemy.drop_caches();
  report_unit_change(orders, enemy, added.before, held_condition_ids(enemy), {}, source, 0, 0);
  return true;
}

}  // namespace

bool release_held(unit::unit_t& enemy, order_list& orders, const std::shared_ptr<unit::unit_t>& source) {
  std::vector<std::int32_t> before;
  if (!take_condition(enemy, dormant_condition, before)) return false;
  report_unit_change(orders, enemy, before, held_condition_ids(enemy), {}, source, 0, 0);
  return true;
}

bool enemy_dormancy(unit::npc_unit_t& enemy, order_list& orders, const std::shared_ptr<unit::unit_t>& source) {
  if (enemy.system == nullptr) return false;
  system_t& system = *enemy.system;
  const std::shared_ptr<unit::unit_t> player = system.player();
  if (enemy.has_condition(dormant_condition)) {
    if (player && is_adjacent_rect(player->area(), enemy.area()) && release_held(enemy, orders, source)) return false;
    // The predicate does the waking itself: it releases the enemy once a companion is adjacent,
    // and a unit further off is passed over without touching the condition.
    const bool woken = any_registry_unit(system, [&](unit::unit_t& companion) {
      return is_adjacent_rect(companion.area(), enemy.area()) && release_held(enemy, orders, source);
    });
    return !woken;
  }
  const h_rect_t<int> area = enemy.area();
  // The top-left cell alone decides the room; -1 means no room, and there the enemy can't fall
  // dormant.
  const std::int32_t room = stratum::room_index_of_cell(system.floor, stratum::grid_index({area.left, area.top}));
  if (room == -1) return false;
  get_ai(enemy);
  unit::sight_t view;
  enemy.sight(view);
  if (player && is_in_view(enemy, *player, room, view)) return false;
  if (any_unit_in_reach(system, enemy, room, view)) return false;
  if (holds_condition_flag(enemy, wakes_the_held)) return false;
  if (system.cells.find_range(area)) return false;
  if (near_room_exit(system, enemy, room)) return false;
  // The roll comes after the gates, so a turn on which one of them blocks draws nothing from the
  // dormancy generator.
  return fall_dormant(enemy, orders, source);
}

// The level-up condition is spent even when `change_level` changes nothing: the level order
// depends on `change.changed`, the removal at the end does not.
void boss_level_change(unit::unit_t& boss, order_list& orders, const std::shared_ptr<unit::unit_t>& source) {
  if (!boss.has_condition(boss_level_up_condition) || boss.has_condition(boss_level_block_condition)) return;
  const level_change_result_t change = change_level(boss, 1);
  if (change.changed) {
    const wstring_t line = compose_bt_line(level_up_text, [&](bt_message_t& message) {
      unit::append_unit_name(message, boss);
      message.replace_str_tag(std::u16string_view(change.line.c_str(), static_cast<std::size_t>(change.line.length())));
    });
    level_change_figures_t figures;
    figures.level = boss.record_level();
    figures.hp = boss.hp_now();
    figures.max_hp = boss.max_hp();
    figures.low_hp = is_low_hp(boss.hp_raw(), boss.max_hp());
    figures.caller_flag = true;
    figures.result.kind = change.change;
    const std::shared_ptr<unit::unit_t> player = boss.system != nullptr ? boss.system->player() : nullptr;
    const std::int32_t regard = player && change.change >= 1 ? player->id : 0;
    // The main object's watch list and the order share this one token, so both see the same value.
    // If the main object is already gone, the order still gets its token.
    auto token = std::make_shared<std::int32_t>(1);
    if (boss.system != nullptr) {
      if (const std::shared_ptr<main_t> main = boss.system->main.lock()) main->watch_list.push_back(token);
    }
    std::shared_ptr<act::change_lv_t> order = make_change_lv(boss, boss, figures, regard, line, token);
    if (source) address_units(*order, boss, source, true);
    orders.push_back(std::move(order));
  }
  std::vector<std::int32_t> before;
  bool removed = take_condition(boss, boss_level_up_condition, before);
  if (removed) {
    // `before` must keep the ids from before the first removal, so the second removal writes its
    // list elsewhere and one report covers both. With ids {5, level-up, companion} the report goes
    // from those three to {5}.
    std::vector<std::int32_t> ignored;
    take_condition(boss, boss_level_companion_condition, ignored);
  } else {
    // The first removal failed and left `before` empty, so it can take the list of this one.
    removed = take_condition(boss, boss_level_companion_condition, before);
  }
  if (!removed) return;
  report_unit_change(orders, boss, before, held_condition_ids(boss), {}, source, 0, 0);
  push_condition_icons(orders, boss, source);
}

}  // namespace tovrane::battle::logic
