// The battle system as the units see it: the object-id counter, the floor seed and floor, the
// units by id, the flag record, the cell index of floor objects, the floor tier, and the
// services the units call in the battle logic, presentation and unit factories. The battle-system work completes this class.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <vector>

#include "battle/logic/logic_types.h"
#include "battle/system/battle_flags.h"
#include "battle/system/distributer.h"
#include "battle/unit/cell_index.h"
#include "battle/stratum/floor.h"
#include "tlib/tagged/tagged_value.h"
#include "tlib/tagged/tagged_writer.h"

namespace tovrane::battle::unit {
class unit_t;
struct creation_record_t;
struct visual_t;
struct skill_slots_t;
// The result record of a unit's end-of-turn condition advance.
struct advance_conditions_result_t {
  virtual ~advance_conditions_result_t() = default;
  std::int32_t word = 0;
  std::array<std::uint8_t, 24> bytes{};
};
}  // namespace tovrane::battle::unit

namespace tovrane::battle {

// The controllers a backup's "pc" and "ai" give.
struct unit_controllers_t {
  std::shared_ptr<logic::log_t> log;
  std::shared_ptr<logic::ai_t> ai;
  std::shared_ptr<logic::pc_t> pc;
};

// Calls from the units into the battle logic, presentation and unit factories.
class unit_services_t {
 public:
  virtual ~unit_services_t() = default;
  virtual bool is_cell_placeable(std::int32_t master_id, std::int32_t size, std::int32_t x, std::int32_t z) = 0;
  // The controllers from a backup's "pc" and "ai" members (each may be null).
  virtual unit_controllers_t make_unit_log(const value_node* pc, const value_node* ai) = 0;
  virtual void write_pc(const logic::pc_t& pc, value_writer& array) = 0;
  virtual void write_ai(const logic::ai_t& ai, value_writer& array) = 0;
  // The unit's plain controller record, made on first use.
  virtual std::shared_ptr<logic::log_t> get_unit_log(unit::unit_t& unit) = 0;
  virtual std::int32_t skill_list_summary(const unit::unit_t& unit, const unit::skill_slots_t& slots) = 0;
  virtual void advance_unit_conditions(unit::unit_t& unit, unit::advance_conditions_result_t& result) = 0;
  virtual void apply_visual_to_actor(std::int32_t id, const std::shared_ptr<const unit::visual_t>& visual) = 0;
  virtual std::shared_ptr<unit::unit_t> make_player_unit(const unit::creation_record_t& record) = 0;
  virtual std::shared_ptr<unit::unit_t> make_valet_unit(const unit::creation_record_t& record, std::uint32_t valet_id,
                                                        bool flag, std::int32_t value) = 0;
  virtual std::shared_ptr<unit::unit_t> make_enemy_unit(const unit::creation_record_t& record,
                                                        std::span<const std::uint8_t> npc) = 0;
};

class system_t {
 public:
  // The weighted choice of spawned races, made with the floor seed and index 1.
  using race_distributer_t = hitcheck_distributer_t<gameid::RACE_ID>;

  std::uint32_t object_counter = 0;
  std::array<std::uint32_t, 4> floor_seed{};
  stratum::floor_holder_t floor;
  std::map<std::int32_t, std::shared_ptr<unit::unit_t>> units;
  std::unique_ptr<battle_flags_t> flags;  // made from the difficulty when the battle starts
  unit::cell_index cells;  // the floor objects by cell
  std::int32_t floor_tier = 0;
  unit_services_t* services = nullptr;  // not owned; outlives the system
};

}  // namespace tovrane::battle
