// The base of every unit the battle logic moves by itself (allies and enemies): its show-and-hide
// turn with the program-wide registry of units that take one, the slots it adds, and the shared
// complete-resistance tables of master ids 110-199 and 310-399.
#pragma once

#include <array>
#include <cstdint>
#include <list>
#include <memory>
#include <set>
#include <vector>

#include "battle/unit/unit.h"

namespace tovrane::battle::unit {

class npc_unit_t : public unit_t {
 public:
  // The values of one master id's resistance passives: per float slot 0-2, the values of its
  // kind-3 records (`a`) and of its kind-5 records (`b`) whose float there is at least 1.0.
  struct resist_sets_t {
    std::array<std::set<std::int32_t>, 3> a;
    std::array<std::set<std::int32_t>, 3> b;
  };
  struct resist_entry_t {
    bool computed = false;
    std::unique_ptr<const resist_sets_t> kept;  // null when the id's records gave nothing
  };
  // One table per tens digit `d` of the master id; entries 0-9 for ids 3x0-3x9, 10-19 for 1x0-1x9.
  struct complete_resist_passives_t {
    std::int32_t d = 0;
    std::array<resist_entry_t, 20> entries;
  };

  explicit npc_unit_t(const creation_record_t& record);

  bool can_act() const override;                              // slot 11
  std::vector<horizontal_t<int>> planned_cells() const override;  // slot 38
  bool ai_stopped() const override;                           // slot 44
  // Slot 54: 1 hide, 2 show, anything else nothing.
  virtual std::int32_t decide_turn(bool flag) = 0;
  virtual double action_weight() const;                       // slot 55

  // The show-and-hide turn: 0 without `peeks`; otherwise the unit is registered and its decision
  // appends the hide orders (-1) or the show orders (1), or nothing (0).
  std::int32_t take_turn(logic::order_list_t& orders, bool flag, logic::turn_context_t& context);
  // The same with the flag set, appending suborders.
  std::int32_t take_turn_sub(logic::suborder_list_t& suborders);

  // The shared resistance table of the unit's master id; null outside 110-199 and 310-399.
  std::shared_ptr<complete_resist_passives_t> complete_resist_passives();

  std::shared_ptr<complete_resist_passives_t> resist_table;  // keeps the table alive
  std::int32_t resist_digit = 0;                              // the tens digit it was taken for
  complete_resist_passives_t* resist_cache = nullptr;         // null until a table is taken
  double factor = 0.0;              // the action weight of the last hide order
  std::uint8_t step_flag = 0;       // read and cleared by the turn decisions
  std::int32_t turn_registration = 0;  // -1: register at the first turn step
  bool peeks = false;               // holds passive kind 91: takes show-and-hide turns
  std::shared_ptr<std::int32_t> hide_counter;  // made by the first hide order

 protected:
  // `peeks`, `factor` and `turn_registration` as the ally and enemy constructors set them.
  void init_turn_state();
  // A new passive table of the current form and the skill list (empty without a form); the
  // extended flag is set in an enemy's, the player's or an ally's second form.
  std::shared_ptr<data::passive_map> make_passive_table();
  // {0, whole floor} with passive kind 29, else configuration entry 96 (default 2), read into
  // `range` once.
  void configured_sight(sight_t& out, std::int32_t& range);
  // The battle logic's show-and-hide decision (0 without it).
  std::int32_t logic_decide_turn(bool flag);

 private:
  void register_for_turns();
};

// The entry of master id `k` in the table, computed on the first request: null for an id outside
// 110-199 and 310-399, of another tens digit, or whose passive records give nothing.
const npc_unit_t::resist_sets_t* complete_resist_entry(npc_unit_t::complete_resist_passives_t& table,
                                                       std::int32_t k);

// The program-wide registry of units that take show-and-hide turns; the turn code walks it and
// drops the references whose unit is gone.
std::list<std::weak_ptr<npc_unit_t>>& peeking_units();

}  // namespace tovrane::battle::unit
