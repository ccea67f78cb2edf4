// The show-and-hide turn decision: an ally is in reach of a live unit of the other side within four
// cells (keeping the unit it last found while that one stays), an enemy of the live player within
// the configured reach (entry 0x53, default 3 steps beyond adjacency, never more than 5).
#include "battle/logic/view/turn_decision.h"

#include <algorithm>
#include <memory>

#include "battle/logic/controllers/controllers.h"
#include "battle/logic/geometry/rect_geometry.h"
#include "battle/system/main.h"
#include "battle/system/system.h"
#include "battle/unit/enemy_unit.h"
#include "battle/unit/valet_unit.h"
#include "data/config/bt_config.h"

namespace tovrane::battle::logic {
namespace {

constexpr std::int32_t valet_reach_steps = 3;
constexpr std::int32_t enemy_reach_limit = 5;
constexpr std::int32_t enemy_reach_config = 0x53;
constexpr std::int32_t enemy_reach_default = 3;
constexpr std::size_t record_flags_offset = 0x46;
constexpr std::uint8_t record_never_targeted = 0x02;
constexpr std::int32_t weight_kind = 0x5B;
constexpr std::int32_t weightless_passive = 0x1D;
constexpr std::size_t weight_offset = 0x20;

bool is_live(const unit::unit_t& unit) { return unit.hp_now() >= 1.0; }

// Steps between the two areas beyond adjacency (0 for neighbours).
std::int64_t steps_between(const unit::unit_t& a, const unit::unit_t& b) {
  return static_cast<std::int64_t>(rect_gap_distance(a.area(), b.area())) - 1;
}

bool input_ready(const system_t& system) {
  return main_t::input_ready_locked(system.main);
}

// A unit an ally can be in reach of: of the enemies' side, not flagged by its record as never a
// target, alive.
bool valet_can_target(const unit::unit_t& unit) {
  if ((unit.type & unit::type_bits::ally_mask) != 0) return false;
  if (unit.info != nullptr && (unit.info->bytes[record_flags_offset] & record_never_targeted) != 0) return false;
  return is_live(unit);
}

bool valet_in_reach(unit::valet_unit_t& valet) {
  if (const std::shared_ptr<unit::unit_t> seen = valet.seen_unit.lock()) {
    if (is_live(*seen) && steps_between(valet, *seen) <= valet_reach_steps) return true;
  }
  if (valet.system == nullptr) return false;
  for (const auto& [id, unit] : valet.system->units) {
    if (!unit || unit.get() == &valet || !valet_can_target(*unit)) continue;
    if (steps_between(valet, *unit) > valet_reach_steps) continue;
    valet.seen_unit = unit;
    return true;
  }
  return false;
}

bool enemy_in_reach(unit::enemy_unit_t& enemy) {
  if (enemy.system == nullptr) return false;
  const std::shared_ptr<unit::unit_t> player = enemy.system->player();
  if (!player || !is_live(*player)) return false;
  const std::int64_t steps = steps_between(enemy, *player);
  return steps <= enemy_reach_limit && steps <= btconfig_int(enemy_reach_config, enemy_reach_default);
}

bool in_reach(unit::npc_unit_t& unit) {
  if (auto* const valet = dynamic_cast<unit::valet_unit_t*>(&unit)) return valet_in_reach(*valet);
  if (auto* const enemy = dynamic_cast<unit::enemy_unit_t*>(&unit)) return enemy_in_reach(*enemy);
  return false;
}

}  // namespace

std::int32_t decide_turn(unit::npc_unit_t& unit, const bool force) {
  if (!unit.peeks || unit.system == nullptr) return turn_nothing;
  system_t& system = *unit.system;
  ai_t& ai = get_ai(unit);
  const auto counter = static_cast<std::int64_t>(system.en);
  const bool opening_wait = unit.step_flag == 0 && counter <= 1 && !input_ready(system);
  if (opening_wait) {
    system.defer_unit(unit.id, true);
  } else {
    unit.step_flag = 0;
    system.defer_unit(unit.id, false);
    if (in_reach(unit)) {
      ai.decision_turn = static_cast<std::uint32_t>(system.en);
      return turn_in_reach;
    }
  }
  const bool stale = static_cast<std::int64_t>(ai.decision_turn) + 1 < counter;
  return force || stale ? turn_out_of_reach : turn_nothing;
}

double valet_action_weight(unit::valet_unit_t& valet) {
  if (!valet.peeks) return 0.0;
  if (valet.system != nullptr) {
    const std::shared_ptr<unit::unit_t> player = valet.system->player();
    if (player && player->has_passive(weightless_passive)) return 0.0;
  }
  float largest = 0.0f;
  valet.test_passives(weight_kind, [&largest](const info::passiveinf_t& record) {
    largest = std::max(largest, record.field<float>(weight_offset));
    return false;
  });
  return largest;
}

}  // namespace tovrane::battle::logic
