/*
 * Makes two independent rolls, one fed by passives and one by configuration. The first passes a
 * gate on the user, the request and the equipped item, then rolls the chance passives of each
 * evaded target on a shared generator until one succeeds. The second turns a number into a count
 * from 0 to 3, never above that number, drawing from a local generator.
 */
#include "battle/logic/rolls/config_rolls.h"

#include <algorithm>
#include <array>
#include <utility>

#include "battle/logic/action_context.h"
#include "battle/logic/draws/draws.h"
#include "battle/unit/unit.h"
#include "data/config/bt_config.h"
#include "data/info/skill_records.h"
#include "data/item/containers/item_equip.h"
#include "data/item/containers/item_tables.h"
#include "data/random/xorshift_draws.h"
#include "data/state/tables/floor_streams.h"

namespace tovrane::battle::logic {

namespace {

constexpr std::int32_t kEvasionBlockingPassive = 12;
constexpr std::int32_t kEvadedChancePassive = 102;
constexpr std::int32_t kBreakageChanceEntry = 228;
// The weights of the counts 1, 2 and 3.
constexpr std::array<std::pair<std::int32_t, std::uint32_t>, 3> kCountWeightEntries = {{{229, 1}, {230, 2}, {231, 3}}};

bool evaded_roll_applies(const action_context_t& request, unit::unit_t& user,
                         const equipped_item_query_t& accepts_equipped) {
  if ((user.type & unit::type_bits::player) == 0) return false;
  if (request.item != nullptr || request.source_id != 0) return false;
  // The negated comparison also turns away a user whose HP is NaN.
  if (!(user.hp_now() >= 1.0) || user.has_passive(kEvasionBlockingPassive)) return false;
  const info::skillinf_t* const row = request.effective_skill();
  if (row == nullptr || (row->bytes[83] & 0x02) == 0) return false;
  const data::item_container_t& bag = data::item_table(data::item_box::belongings);
  const std::size_t equipped = data::item_find_equipped(bag, user.info != nullptr ? user.info->id() : 0);
  // The index is passed on even if no item was found, so the query has to judge that case. An
  // empty query refuses.
  return accepts_equipped && accepts_equipped(static_cast<std::int32_t>(equipped));
}

}  // namespace

bool evaded_target_roll(const action_context_t& request, const status_snapshot_t& user, const snapshot_list_t& targets,
                        const equipped_item_query_t& accepts_equipped) {
  if (!user.unit || !evaded_roll_applies(request, *user.unit, accepts_equipped)) return false;
  // A reference, so each draw advances the shared generator; adding or reordering draws changes
  // later results.
  Xorshift::xorshift_t<32>& generator = data::generator_c();
  for (const std::unique_ptr<status_snapshot_t>& target : targets) {
    if (!target || !target->evaded || !target->unit) continue;
    for (const auto& [record, count] : target->unit->collect_passives(kEvadedChancePassive)) {
      const double chance = record->weapon_bonus();
      // Stacked passives roll one by one: two at 0.25 succeed with 1 - 0.75 * 0.75 = 0.4375.
      // Chances of 1 or more and of 0 or less are settled without a draw.
      for (unsigned i = 0; i < count; ++i) {
        if (chance >= 1.0) return true;
        if (chance > 0.0 && Xorshift::xorshift32_canonical(generator) < chance) return true;
      }
    }
  }
  return false;
}

std::uint32_t roll_config_chance(const std::uint32_t n) {
  if (n == 0) return 0;
  Xorshift::xorshift_t<32> generator = draw_copy(data::breakage_stream());
  if (!Xorshift::xorshift32_chance(generator, btconfig_double(kBreakageChanceEntry, 0.0))) return 0;
  // A count of 1 is the only possible answer here, so the weighted pick is skipped.
  if (n == 1) return 1;
  weighted_list_t<std::uint32_t> weights;
  for (const auto& [entry, count] : kCountWeightEntries) {
    const double weight = btconfig_double(entry, 0.0);
    if (weight != 0.0) weights.add(weight, count);
  }
  const std::uint32_t* const picked = weighted_pick(generator, weights);
  // Without a pick the passed chance still gives 1. A pick above `n` is cut down: with `n` 2, a
  // picked 3 gives 2, so the weight of 3 falls to 2.
  return picked == nullptr ? 1 : std::min(*picked, n);
}

}  // namespace tovrane::battle::logic
