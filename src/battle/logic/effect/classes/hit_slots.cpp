// The `is_hit` slots of the effects whose hit tests live in `../hit_tests/`: each answers the
// negation of its test (hit when the test answers 0).
#include "battle/logic/effect/classes/attack_effects.h"
#include "battle/logic/effect/classes/capture_effects.h"
#include "battle/logic/effect/classes/item_effects.h"
#include "battle/logic/effect/classes/progress_effects.h"
#include "battle/logic/effect/hit_tests/hit_tests.h"
#include "battle/logic/unit_sides.h"
#include "data/info/unit_records.h"

namespace tovrane::battle::logic {

namespace {

// Unit record byte 70 bit 1: nothing to capture.
constexpr std::size_t kNoCaptureByte = 70;
constexpr std::uint8_t kNoCaptureBit = 0x02;

// What capturing the target yields: nothing for an exempt unit; a unit of either side itself
// (without a capture record); any other unit what its capture record names.
capture_entry_t capture_entry_of(const status_snapshot_t& target) {
  const unit::unit_t& unit = *target.unit_ptr;
  if (unit.info == nullptr || (unit.info->bytes[kNoCaptureByte] & kNoCaptureBit) != 0) return {};
  if (unit.type != 0) return {unit.info->id(), nullptr, unit.info};
  const info::captureinf_t* const capture = info::captureinf_find(unit.info->id());
  if (capture == nullptr) return {};
  return {capture->captured_as(), capture, info::unitinf_find(capture->captured_as())};
}

}  // namespace

bool attack_t::is_hit(status_snapshot_t& target) {
  return attack_evasion_test(*this, target, *this, [this](status_snapshot_t& t) { return reaction_code(t); }) == 0;
}

std::int32_t attack_t::reaction_code(status_snapshot_t&) { return reaction_none; }

bool curse_t::is_hit(status_snapshot_t& target) { return curse_resist_test(*this, target, *this) == 0; }

bool appraise_t::is_hit(status_snapshot_t& target) { return appraise_resist_test(*this, target, *this) == 0; }

bool capture_t::is_hit(status_snapshot_t& target) {
  return capture_outcome(*this, target, *this, capture_entry_of(target)) == capture_taken;
}

bool drop_equip_t::is_hit(status_snapshot_t& target) { return equipment_loss_test(*this, target, *this) == 0; }

bool unequip_t::is_hit(status_snapshot_t& target) { return equipment_loss_test(*this, target, *this) == 0; }

}  // namespace tovrane::battle::logic
