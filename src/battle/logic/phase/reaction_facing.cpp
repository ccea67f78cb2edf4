// The reaction facing: the actor's own facing first, then its neighbours by growing turns.
#include "battle/logic/phase/reaction_facing.h"

#include "battle/logic/meddling/skill_reach.h"
#include "battle/logic/restrictions/skill_passive_match.h"

namespace tovrane::battle::logic {
namespace {

constexpr std::size_t inert_flags_offset = 0x46;
constexpr std::uint8_t inert_bit = 0x02;
constexpr std::size_t one_hp_flags_offset = 0x45;
constexpr std::uint8_t one_hp_bit = 0x40;
constexpr std::size_t self_use_offset = 0x54;
constexpr std::uint8_t self_use_bit = 0x10;
constexpr std::int32_t widest_turn = 3;

// The remainder of a negative number is negative, hence the added 8: facing 0 turned by -1 gives
// 7, and 6 turned by 3 gives 1.
std::int32_t turned(const std::int32_t facing, const std::int32_t by) { return ((facing + by) % 8 + 8) % 8; }

}  // namespace

bool is_inert(const unit::unit_t& unit) {
  if (unit.info == nullptr || (unit.info->bytes[inert_flags_offset] & inert_bit) == 0) return false;
  // A unit without a base record has nothing to lift the inert bit, so it counts as inert.
  return unit.base_info == nullptr || (unit.base_info->bytes[one_hp_flags_offset] & one_hp_bit) == 0;
}

bool view_is_blind(unit::unit_t& unit) {
  unit::sight_t view;
  unit.sight(view);
  return view.whole_floor;
}

reaction_facing_t choose_reaction_facing(unit::unit_t& actor, const unit::unit_t& target,
                                         const info::skillinf_t* const skill, const bool forced) {
  const std::int32_t facing = actor.dir;
  const reaction_facing_t none{nullptr, facing};
  // HP is fractional: 0.5 left already counts as fallen, and forced does not override this.
  if (actor.hp_now() < 1.0 || target.hp_now() < 1.0) return none;
  if (!forced && is_inert(actor)) return none;
  if (skill == nullptr) return none;
  if (!forced && !skill_passive_match(actor, *skill)) return none;
  // Compared by address, so it must be the same unit object; reach is not tested.
  if ((skill->bytes[self_use_offset] & self_use_bit) != 0 && &actor == &target) return {skill, facing};
  if (skill_reaches_from(actor, target, *skill, facing)) return {skill, facing};
  // Placed after the first reach test, so a blind actor can still answer along its own facing.
  if (view_is_blind(actor)) return none;
  // Facing 7 tries 0, 6, 1, 5, 2, 4 and the first that reaches wins. The opposite facing, 3, is
  // never tried.
  for (std::int32_t i = 1; i <= widest_turn; ++i) {
    if (skill_reaches_from(actor, target, *skill, turned(facing, i))) return {skill, turned(facing, i)};
    if (skill_reaches_from(actor, target, *skill, turned(facing, -i))) return {skill, turned(facing, -i)};
  }
  return none;
}

}  // namespace tovrane::battle::logic
