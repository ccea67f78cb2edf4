// The controllers battle units carry: the plain record every unit may have, the player's and the
// computer-controlled units' controllers with their generators and memories, and the records
// they hold; and the order lists and turn context the units hand on without reading them.
// Lifetimes, accessors and the saved form are in `battle/logic/controllers/`.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <vector>

#include "battle/logic/records/step_memory.h"
#include "battle/stratum/grid_types.h"
#include "data/random/xorshift.h"
#include "tlib/noncopyable.h"
#include "tlib/tagged/tagged_value.h"

namespace tovrane::info {
struct skillinf_t;
}  // namespace tovrane::info

namespace tovrane::battle::unit {
class unit_t;
struct visual_t;
}  // namespace tovrane::battle::unit

namespace tovrane::battle::act {
class action_t;
class suborder_t;
}  // namespace tovrane::battle::act

namespace tovrane::battle::logic {

// Where and when a unit was struck, or where an attack came from.
struct target_memory_t {
  std::int32_t cell = -1;
  std::int32_t facing = -1;
  std::int32_t turn = -2;  // the NPC turn counter value

  void clear() { *this = {}; }
  void assign(std::int32_t at, std::int32_t towards, std::int32_t when) {
    cell = at;
    facing = towards;
    turn = when;
  }
  bool is_set() const { return facing != -1; }
};

// A unit id picked by `pick_listed_unit`, with the generator it was picked with.
struct chosen_unit_t {
  Xorshift::xorshift_t<64> random;
  std::int32_t unit_id = 0;
};

// The action choice's memory of its fractional-rate picks: the value last recorded and how many
// times in a row.
struct choice_memory_t {
  std::uint8_t last_value = 0;
  std::int32_t streak = 0;
};

// The battle's attack memo a unit last answered with help.
struct help_memo_t {
  std::uint32_t npc_turn = 0;
  std::int32_t attacker = 0;  // unit id
};

// The player's room-entry record.
struct room_record_t {
  std::int32_t mode = 0;
  std::set<std::int32_t> ids;
};

// The controller every unit may have; alone it serves units that are neither the player's nor
// computer-controlled.
class log_t : private noncopyable {
 public:
  log_t() = default;
  virtual ~log_t();  // virtual, so that deletion through the base is safe
  // Per turn: clears `acted`.
  virtual void reset_turn();

  bool acted = false;        // the unit acted (moved) this turn
  bool encountered = false;  // its encounter was reported
  // The alternating value of the unit's turn update; reading it through the unit clears it when
  // the unit lacks passive 28.
  std::int32_t alternate_turn = 0;
  std::int32_t trail_reset_turn = -1;       // turn at which `trail` is to be emptied; -1 none
  std::int32_t trail_reset_done = -32768;   // turn at which it was last emptied; -32768 never
  std::deque<std::int32_t> trail;           // cells stood on, most recent first, at most 8
  // The random source of the special action kinds 0x220000F6 and 0x220000F7, made on first need.
  std::shared_ptr<Xorshift::xorshift_t<64>> action_random;
  std::int32_t charge = 0;  // read by its sign; restored as -2, 0 or 2
  // Not saved:
  bool turn_end_seen = false;   // set by every turn-end driver
  std::int32_t aura_state = 0;  // 0 never evaluated, 1 on, -1 off
};

// The player unit's controller.
class pc_t : public log_t {
 public:
  pc_t() = default;
  // From the saved "pc" array; `restoring` stays true when the array is refused.
  explicit pc_t(const value_array& saved);

  bool restoring = false;  // true while built from saved data, and after a failed restore
  std::shared_ptr<const unit::visual_t> attachment;  // handed to the player's actor at each update
  bool extra_turn = false;  // cleared when read through the unit without passive 27
  room_record_t room_record;
  std::int32_t room_exit_cell = -1;  // cell by which the player last left a room
  bool last_action_flag = false;     // the player's last action this turn
  std::int32_t last_action_arg = 0;
  std::int32_t last_action_id = 0;
  std::int32_t order_value = 0;
  // Not saved: the action the player's step is carrying out (its record's id, or one of the turn
  // step's own ids), its record and flag; cleared when a turn step starts and when the enemies'
  // turn ends.
  std::int32_t current_action_id = 0;
  const info::skillinf_t* current_action_record = nullptr;
  std::uint8_t current_action_flag = 0;
  // What the unit markers last showed: the blind mode (0 none, 1 blind, 2 revealed) and the ids
  // of the marked units. Every view batch refers to it.
  struct blind_record_t {
    std::int32_t mode = 0;
    std::set<std::int32_t> ids;
  };
  blind_record_t blind;
  // The kinds (record ids) of the traps the player has seen, made on first need.
  std::unique_ptr<std::set<std::int32_t>> remembered_traps;
  // Not saved: held while the player's view is limited (a corridor or blindness), holding the view
  // range it was opened with; the scope orders keep it weakly, so letting it go closes the overlay.
  std::shared_ptr<unsigned int> scope_token;
  // Not saved: units whose markers the next room refresh keeps; consumed by that refresh.
  std::unique_ptr<std::set<std::int32_t>> mark_filter;
};

// The controller of a computer-controlled unit (allies and enemies).
class ai_t : public log_t {
 public:
  // The table's defaults with generators at the published seed (stand-ins and tests).
  ai_t() = default;
  // A new controller for the unit: its generators from the unit's, its tracking marks from the
  // turn-tracking record when the unit is an ally.
  explicit ai_t(const unit::unit_t& unit);
  // From the saved "ai" array, its generators then stirred by the clock; `restoring` stays true
  // when the array is refused.
  explicit ai_t(const value_array& saved);
  ~ai_t() override;
  // Clears `acted`, the four `turn_flags` and `seizing`.
  void reset_turn() override;
  // Forgets the way: `trail` becomes the neighbour cells of `cell` (direction order, -1 outside
  // the grid) it did not hold, `exit_memory` every room's exits (room by room) it did not hold,
  // and `goal_cell` -1. `room_exits` lists each room's exit cells.
  void reverse_memory(std::span<const std::vector<stratum::grid_no>> room_exits, horizontal_t<int> cell);

  bool restoring = false;
  std::deque<std::int32_t> exit_memory;  // exits of a room another unit just left, at most 5
  std::int32_t goal_cell = -1;
  // 0: route step, shuffles and floor-object scans; 1: one routine of the action choice;
  // 2: random draws of the unit's effects; 3: the action choice.
  std::array<Xorshift::xorshift_t<64>, 4> randoms;
  std::unique_ptr<Xorshift::xorshift_t<64>> extra_random;  // made by one effect on first need
  // [0] the turn step acted, [1] and [2] it did not, [3] read by the phase driver.
  std::array<bool, 4> turn_flags{};
  bool player_moved = false;
  bool effect_mark = false;
  bool seizing = false;   // the unit holds another; blocks extra actions
  bool summoned = false;  // brought in by a summoning effect: drops nothing
  std::int32_t wait_count = 0;
  std::int32_t last_skill_id = 0;
  std::int32_t step_count = 0;
  std::int32_t patience = 0;
  std::int32_t sweep_sign = 0;
  std::int32_t counter_a = 0;
  std::int32_t attack_count = 0;
  std::int32_t attack_state = 0;  // not saved
  std::unique_ptr<chosen_unit_t> chosen_unit;
  std::int32_t counter_b = 0;
  std::int32_t leader_cell = 0;  // cell of the unit an ally follows, as last seen; -1 none
  std::int32_t marker_value = 0;
  std::uint32_t aux_word = 0;  // bytes 0 and 1 switch the passive-122 skill lockout
  std::int32_t tracking_mark_a = 0;  // turn-tracking counters when the unit last took note
  std::int32_t tracking_mark_b = 0;
  std::uint32_t trap_count = 0;
  std::uint32_t summon_count = 0;
  std::uint32_t decision_turn = 0;
  bool hidden = false;  // the unit's figure is hidden: the hide orders set it, the show orders clear it
  std::deque<std::int32_t> meddle_cells;
  bool used_skills_active = false;
  std::set<std::int32_t> used_skills;
  std::uint32_t reaction_value = 0;
  std::map<std::int32_t, std::int32_t> threat_map;  // not saved
  help_memo_t help_memo;                            // not saved
  std::unique_ptr<choice_memory_t> rate_memory;     // not saved
  side_step_t side_step;                            // not saved
  back_step_t back_step;                            // not saved
  std::uint32_t back_step_turn = 0;
  target_memory_t memory_a;  // where the unit stood when a unit of another side struck it
  target_memory_t memory_b;  // a remembered attack direction
  std::int32_t result_value = 0;

  // Not saved; made on first use where they are generators.
  std::int32_t hit_count = 0;
  std::int32_t chain_depth = 0;
  std::int32_t attacked_by = 0;  // side flags of the units that hit it since its last turn
  std::int32_t theft_count = 0;
  std::int32_t combine_count = 0;  // -1 disabled
  std::int32_t combine_stamp = 0;  // enemy turn of its last raise
  std::unique_ptr<Xorshift::xorshift_t<64>> judge_generator;
  std::unique_ptr<Xorshift::xorshift_t<64>> dormancy_generator;
  std::unique_ptr<Xorshift::xorshift_t<64>> roll_generator;
  std::unique_ptr<Xorshift::xorshift_t<64>> summon_generator;
  bool stolen_from = false;  // an item was stolen from this enemy
  bool turned = false;       // turned against its own side by a condition
  bool shortened_conditions = false;  // a valet whose conditions last one turn less
};

// The act orders a turn appends to (`records/act_orders.h`), the act action whose suborders it
// appends to in its action form, and the turn's context: the unit that moved (the viewer of the
// show-and-hide orders), or none.
struct act_orders_t;
using order_list_t = act_orders_t;
using suborder_list_t = act::action_t;
struct turn_context_t {
  unit::unit_t* viewer = nullptr;
};
// The action request and what its immediate resolution gives (`battle/logic/action_context.h`).
class action_context_t;
struct resolution_t;
// The sub-orders of the act order of a use, which a requester's hook may append to.
using owned_suborders_t = std::vector<std::unique_ptr<act::suborder_t>>;

}  // namespace tovrane::battle::logic
