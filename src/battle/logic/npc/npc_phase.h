// The turn step: the player's action, the answers it provoked, then the turns of the
// computer-controlled units (allies before enemies, in several passes), the spawn check and the
// floor-wide countdowns, closed by the turn-end order. Also the start of a new turn cycle.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "battle/logic/orders/log_orders.h"
#include "battle/logic/phase/moved_units.h"

namespace tovrane::battle {
class system_t;
namespace unit {
class unit_t;
}
}  // namespace tovrane::battle

namespace tovrane::battle::logic {

// The player's part of a turn step: (orders, the act action it made, the flick value) → acted.
using order_step_t = std::function<bool(order_list&, std::shared_ptr<act::action_t>&, std::int32_t& flick)>;

// One entry of a phase table: the pass handed to the units' turns and the side phase (0 allies,
// 1 allies with an extra action, 2 enemies, 3 enemies with an extra action). Pass 4 grants the
// extra actions of side phase 1 or 3.
struct phase_entry_t {
  std::int32_t pass = 0;
  std::int32_t side_phase = 0;
};
inline constexpr std::int32_t extra_action_grant_pass = 4;
inline constexpr std::array<phase_entry_t, 11> npc_phase_table{{
    {1, 0}, {2, 0}, {3, 0}, {4, 1}, {2, 1}, {3, 1}, {1, 2}, {2, 2}, {4, 3}, {1, 3}, {2, 3}}};
inline constexpr std::array<phase_entry_t, 1> single_phase_table{{{0, 0}}};

// The current action the player's controller records while its step runs.
inline constexpr std::int32_t no_record_action = 0x10000080;
inline constexpr std::int32_t turn_action = 0x10000081;
inline constexpr std::int32_t stand_still_action = 0x10000082;

// The working state of one turn step.
struct npc_phase_state_t {
  system_t* system = nullptr;
  std::shared_ptr<unit::unit_t> player;
  order_list orders;
  bool player_turn_ends = true;
  bool enemy_turn_ends = true;
  bool resume = false;
  std::int32_t side_phase = 0;  // of the entry being run
  std::set<std::int32_t> acted_ids;
  std::weak_ptr<unit::unit_t> current_actor;
  std::weak_ptr<unit::unit_t> last_actor;
  std::shared_ptr<act::action_t> player_action;
  position_snapshot_t snapshot;
  bool reacted = false;
  bool acted_any = false;
  std::int32_t step_state = 0;  // -1: the player's room scope is to be redone
  bool stop = false;            // the player was moved onto a trap
  bool pick_up_result = false;
};

// The turn step. `single_pass` is the player's extra-turn flag (the allies only follow); `resume`
// runs no player action and leaves the player's turn count as it is.
order_list run_npc_phase(unit::unit_t& player, const order_step_t& step, bool single_pass, bool resume);

// One unit's turn within the step: > 0 it acted, < 0 it waited, 0 nothing happened.
std::int32_t run_npc_step(npc_phase_state_t& state, const std::shared_ptr<unit::unit_t>& unit, std::int32_t mode,
                          std::int32_t pass, bool may_act, bool may_move_freely);

struct unit_step_result_t {
  std::int32_t result = 0;
  bool made_orders = false;  // the order count grew past `count_before`
};
unit_step_result_t step_unit(npc_phase_state_t& state, const std::shared_ptr<unit::unit_t>& unit, std::int32_t pass,
                             bool may_act, std::size_t count_before);

// Whether the unit takes part in an extra-action side phase; a unit whose extra-action phase is
// negative is put on `turn_end_only` (it gets only the floor objects' HP change) instead.
bool npc_phase_candidate_test(std::vector<std::shared_ptr<unit::unit_t>>& turn_end_only,
                              const std::shared_ptr<unit::unit_t>& unit);

// The orderings of the side phases, each with its per-unit caches for one sorting.
class valet_phase_order_t {
 public:
  explicit valet_phase_order_t(system_t& system) : system_(system) {}
  bool operator()(const std::weak_ptr<unit::unit_t>& a, const std::weak_ptr<unit::unit_t>& b);

 private:
  bool crowded(unit::unit_t& unit);
  system_t& system_;
  std::shared_ptr<std::map<std::int32_t, bool>> crowded_ = std::make_shared<std::map<std::int32_t, bool>>();
};
// The active units by cell, gathered once for every enemy's awareness in one sorting.
struct active_units_t;
class enemy_phase_order_t {
 public:
  explicit enemy_phase_order_t(system_t& system) : system_(system) {}
  bool operator()(const std::weak_ptr<unit::unit_t>& a, const std::weak_ptr<unit::unit_t>& b);

 private:
  std::int32_t awareness(unit::unit_t& unit);
  std::shared_ptr<active_units_t> active_;
  // The squared distance from the unit to the nearest unit of the party's registry (the partner's is kept too).
  std::int64_t nearest_other(unit::unit_t& unit, unit::unit_t& partner);
  system_t& system_;
  std::shared_ptr<std::map<std::int32_t, std::int32_t>> aware_ = std::make_shared<std::map<std::int32_t, std::int32_t>>();
  std::shared_ptr<std::map<std::int32_t, std::int64_t>> nearest_ = std::make_shared<std::map<std::int32_t, std::int64_t>>();
};

// 1 when the enemy sees the player or a live ally, else 0.
std::int32_t enemy_awareness(system_t& system, unit::unit_t& enemy);

// The party order key of a unit: its ally registry key's number and flag (`order_by_id`); (-1,
// false) for the player and (INT32_MAX, false) for a unit without an entry.
std::pair<std::int32_t, bool> party_order_key(const system_t& system, const unit::unit_t& unit);

// How many enemies the spawn check allows this step, or -1 when it makes none (the interval,
// the countdowns' bonuses, the player's extra-turn halving and the draw on the game data's
// generator). The living enemies are not counted here.
std::int32_t spawn_count_due(system_t& system, unit::unit_t* player);
// The spawn check while the battle's spawn switch is on: when the living enemies are not more
// than the count due, one enemy joins anywhere (an add-actor order each, with the current actor
// as source) and the player's room scope is to be redone. True when it spawned.
bool run_spawn_check(npc_phase_state_t& state);

// The alert's and the silence's countdowns at the end of the step; true when one ran out now.
// The alert's end empties the enemies' trails; the silence's end shows every unit's condition
// icons again, from the current actor while it is alive.
bool end_alert_countdown(npc_phase_state_t& state);
bool end_silence_countdown(npc_phase_state_t& state);

// The floor-wide effects' orders that close a step: the darkness, when it changed.
void floor_effect_orders(system_t& system, order_list& orders, const unit::unit_t* source);

// The start of a new turn cycle after the player's turn end.
order_list turn_cycle_start(system_t& system);

// Whether the running battle holds a deferred action (false without a running battle).
bool has_deferred_action(const system_t& system);

}  // namespace tovrane::battle::logic
