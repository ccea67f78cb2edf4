// The generator of a unit's use of a skill.
#include "battle/logic/controllers/unit_skill_rng.h"

#include <limits>

#include "battle/logic/controllers/controllers.h"

namespace tovrane::battle::logic {
namespace {

// The special action kinds whose uses by one unit continue one sequence.
constexpr std::int32_t special_action_f6 = 0x220000F6;
constexpr std::int32_t special_action_f7 = 0x220000F7;

}  // namespace

skill_rng_t xorshift64_init_for_unit(const std::int32_t skill, unit::unit_t& unit) {
  if (skill != special_action_f6 && skill != special_action_f7) return xorshift64_init(skill);
  Xorshift::xorshift_t<64>& shared = action_random_of(unit);
  const std::uint64_t state = random_int64_between(shared, make_int64_range(std::numeric_limits<std::uint64_t>::max()));
  return {skill, Xorshift::xorshift_t<64>(state)};
}

}  // namespace tovrane::battle::logic
