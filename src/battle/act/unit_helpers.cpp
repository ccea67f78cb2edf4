// Helpers on battle units beside the act views.
#include "battle/act/unit_helpers.h"

#include <limits>

#include "battle/logic/records/logic_types.h"
#include "battle/stratum/floor.h"

namespace tovrane::battle::act {

bool is_ratio_full(const battle::unit::unit_t& unit) {
  const double maximum = unit.max_hp();
  return maximum > 0.0 && unit.hp_now() / maximum >= 1.0;
}

void add_streak(std::int32_t& counter, const std::int32_t amount) {
  if ((amount < 0 && counter > 0) || (amount > 0 && counter < 0)) counter = 0;
  const std::int64_t sum = std::int64_t{counter} + amount;
  constexpr std::int64_t lowest = std::numeric_limits<std::int32_t>::min();
  constexpr std::int64_t highest = std::numeric_limits<std::int32_t>::max();
  counter = static_cast<std::int32_t>(sum < lowest ? lowest : sum > highest ? highest : sum);
}

bool is_unit_free(const battle::unit::unit_t& unit) {
  return (unit.second_form || unit.ai_stopped()) && unit.counter.expired();
}

bool can_act(const battle::unit::unit_t& unit) { return !unit.ai_stopped(); }

std::int32_t controller_plan_key(const battle::unit::unit_t& unit) {
  // A unit that acts at once when struck carries the depth of the chain reaction it is part of:
  // the units of one depth act together, each depth after the one before.
  return unit.ai ? unit.ai->chain_depth : 0;
}

std::shared_ptr<battle::unit::object_t> shared_from_this(battle::unit::object_t& object) {
  return object.shared_from_this();
}

bool cell_flag_is_one(const stratum::floor_t& floor, const std::int32_t x, const std::int32_t y) {
  return stratum::cell_at(floor, {x, y}).flag == 1;
}

}  // namespace tovrane::battle::act
