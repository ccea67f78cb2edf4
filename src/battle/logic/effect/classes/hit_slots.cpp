// The `is_hit` slots of the effects whose hit tests live in `../hit_tests/`: each answers the
// negation of its test (hit when the test answers 0).
#include "battle/logic/effect/attack/attack_effects.h"
#include "battle/logic/effect/capture/capture.h"
#include "battle/logic/effect/capture/capture_effects.h"
#include "battle/logic/effect/classes/item_effects.h"
#include "battle/logic/effect/classes/progress_effects.h"
#include "battle/logic/effect/hit_tests/hit_tests.h"
#include "battle/logic/unit_sides.h"
#include "data/info/unit_records.h"

namespace tovrane::battle::logic {

bool attack_t::is_hit(status_snapshot_t& target) {
  return attack_evasion_test(*this, target, *this, [this](status_snapshot_t& t) { return reaction_code(t); }) == 0;
}

std::int32_t attack_t::reaction_code(status_snapshot_t&) { return reaction_none; }

bool curse_t::is_hit(status_snapshot_t& target) { return curse_resist_test(*this, target, *this) == 0; }

bool appraise_t::is_hit(status_snapshot_t& target) { return appraise_resist_test(*this, target, *this) == 0; }

bool capture_t::is_hit(status_snapshot_t& target) {
  return capture_outcome(*this, target, *this, capture_target_info(target)) == capture_taken;
}

bool drop_equip_t::is_hit(status_snapshot_t& target) { return equipment_loss_test(*this, target, *this) == 0; }

bool unequip_t::is_hit(status_snapshot_t& target) { return equipment_loss_test(*this, target, *this) == 0; }

}  // namespace tovrane::battle::logic
