// A unit's class test ahead of `dynamic_cast`: the turn step asks it of every unit many times
// over, and a unit is nearly always exactly an enemy, a valet or the player, which a comparison
// of the class's type record settles. Any other class takes the runtime search.
#pragma once

#include <type_traits>
#include <typeinfo>

#include "battle/unit/enemy_unit.h"
#include "battle/unit/player_unit.h"
#include "battle/unit/valet_unit.h"

namespace tovrane::battle::unit {

namespace unit_cast_detail {
template <class target_t, class exact_t>
target_t* as(exact_t& unit) {
  if constexpr (std::is_base_of_v<target_t, exact_t>) {
    return &unit;
  } else {
    return nullptr;
  }
}
}  // namespace unit_cast_detail

// What `dynamic_cast<target_t*>(&unit)` gives.
template <class target_t>
target_t* unit_cast(unit_t& unit) {
  const std::type_info* type = &typeid(unit);
  if (type == &typeid(enemy_unit_t)) return unit_cast_detail::as<target_t>(static_cast<enemy_unit_t&>(unit));
  if (type == &typeid(valet_unit_t)) return unit_cast_detail::as<target_t>(static_cast<valet_unit_t&>(unit));
  if (type == &typeid(player_unit_t)) return unit_cast_detail::as<target_t>(static_cast<player_unit_t&>(unit));
  return dynamic_cast<target_t*>(&unit);
}
template <class target_t>
const target_t* unit_cast(const unit_t& unit) {
  return unit_cast<target_t>(const_cast<unit_t&>(unit));
}

}  // namespace tovrane::battle::unit
