/*
 * Decides, before a unit acts, whether its action goes wrong. Both marks start at 0, and a
 * player's request must first pass a test of its skill, while other units go straight to the
 * passives. The marks are set independently, so both can be 1 at once.
 */
#include "battle/logic/warp/mischance.h"

#include "battle/logic/action_context.h"
#include "battle/logic/unit_sides.h"
#include "data/config/bt_config.h"
#include "data/random/xorshift_draws.h"
#include "data/state/tables/floor_streams.h"

namespace tovrane::battle::logic {
namespace {

constexpr std::int32_t kConfusionPassive = 26;
constexpr std::int32_t kStrayPassive = 132;
constexpr std::int32_t kConfusionChanceEntry = 31;
constexpr double kDefaultConfusionChance = 0.5;

// The player's request can go wrong only with a skill of its own marked for it.
bool player_request_can_go_wrong(const action_context_t& request) {
  if (request.skill == nullptr || request.item_skill != nullptr) return false;
  return (request.skill->skill_flags5() & 0x80u) != 0 || (request.skill->skill_flags2() & 0x40u) != 0;
}

}  // namespace

mischance_t mischance_test(unit::unit_t& unit, const action_context_t& request) {
  mischance_t result;
  if ((party_byte(unit) & 0x01u) != 0 && !player_request_can_go_wrong(request)) return result;
  // The chance is drawn only inside this test, so a unit without the passive leaves generator A
  // where it was.
  if (unit.has_passive(kConfusionPassive)) {
    Xorshift::xorshift_t<32>& generator = data::generator_a();
    const double chance = btconfig_double(kConfusionChanceEntry, kDefaultConfusionChance);
    result.confusion = Xorshift::xorshift32_chance(generator, chance) ? 1 : 0;
  }
  if (unit.has_passive(kStrayPassive)) result.stray = 1;
  return result;
}

}  // namespace tovrane::battle::logic
