// Links, carriers and the hidden test of a unit.
#include "battle/logic/placement/unit_traits.h"

#include "battle/unit/hug.h"

namespace tovrane::battle::logic {

// Reads a unit's ties to others and picks its range mode. The link and carrier tests go through
// weak references on each call, so a hold or carrier that has ended counts as none, and
// linked_without_record combines the two answers.
std::shared_ptr<unit::unit_t> linked_unit(const unit::unit_t& unit) {
  const std::shared_ptr<unit::hug_t> hold = unit.lock_held_by();
  return hold != nullptr ? hold->holder.lock() : nullptr;
}

bool link_record_active(const unit::unit_t& unit) {
  for (const std::weak_ptr<const unit::carrier_t>& carrier : unit.carriers) {
    if (!carrier.expired()) return true;
  }
  return false;
}

bool linked_without_record(const unit::unit_t& unit) { return linked_unit(unit) != nullptr && !link_record_active(unit); }

bool is_hidden_unit(const unit::unit_t& unit) { return unit.ai != nullptr && unit.ai->hidden; }

std::int32_t skill_range_mode(const unit::unit_t& unit, const info::skillinf_t* skill) {
  // The first flag wins when a skill carries both; the side bytes decide only when neither is set
  // or there is no skill.
  if (skill != nullptr && skill_range_flags::plain_mode(*skill)) return 0;
  if (skill != nullptr && skill_range_flags::ray_mode(*skill)) return 1;
  return (party_byte(unit) & 0x01u) != 0 || (enemy_byte(unit) & 0x02u) != 0 ? 0 : 1;
}

}  // namespace tovrane::battle::logic
