// The worn weapon's presentation: which kind-58 or kind-59 passive of the user plays.
#include <cmath>

#include "battle/logic/effect/attack/attack_terms.h"
#include "battle/logic/effect/attack/damage.h"
#include "data/info/unit_records.h"
#include "data/item/containers/item_equip.h"
#include "data/item/containers/item_tables.h"
#include "data/passive/passive_queries.h"
#include "tlib/rounding.h"

namespace tovrane::battle::logic {

// Takes the first entry in walk order that has an effect and whose id pattern fits a worn piece.
// When none does, `out` is left untouched.
bool pick_weapon_effect(unit::unit_t& unit, const std::int32_t kind, weapon_effect_t& out) {
  const std::int32_t key = unit.info != nullptr ? unit.info->id() : 0;
  const std::array<std::int32_t, 3> worn =
      data::equipped_piece_ids(data::item_table(data::item_box::belongings), key);
  for (const auto& [entry, count] : unit.collect_passives(kind)) {
    const float id = entry->rate(0);
    // The id is stored as a float: 12.9 becomes 12, while 0.5 and NaN become 0 and are skipped.
    // Saturating keeps a huge value within the integer range.
    const std::int32_t effect = std::isnan(id) ? 0 : saturate_to_int32(std::trunc(static_cast<double>(id)));
    if (effect == 0 || !data::id_pattern_matches(worn, data::passive_id_pattern(*entry))) continue;
    const float time = entry->rate(1);
    // A NaN time becomes 0, so the caller gets a number it can use.
    out = {effect, std::isnan(time) ? 0.0 : static_cast<double>(time)};
    return true;
  }
  return false;
}

}  // namespace tovrane::battle::logic
