// Building unit and character passive maps.
#include "data/passive/unit_passives.h"

#include <algorithm>

#include "data/item/containers/item_tables.h"
#include "data/state/tables/value_stores.h"

namespace tovrane::data {
namespace {

// Passive maps are filled here by adding grants one after another; nothing here clears the map
// first, so what it already holds stays. `passives_of_grant` is the common step that applies the
// condition gates. A unit's own passives go through `add_unit_passives`, both for the cached map
// and for the battle table, which then adds the skills. A character's map instead combines table
// grants with a walk over the belongings.
constexpr std::uint32_t kGateInverted = 0x04;   // `passive_flags`: granted while the gate is absent
constexpr std::uint8_t kNoBasePassives = 0x04;  // `flags5`
constexpr std::uint8_t kSharesKind61 = 0x04;    // `flags2`
constexpr std::int32_t kBaseGrant = 0x24010003;
constexpr std::int32_t kCharacterGrant = 0x2C000001;
constexpr info::passive kComradeKind{61};

// An empty list holds no condition, so with it plainly gated records are left out and inverted
// ones are granted.
bool HasCondition(const condition_list conditions, const std::int32_t id) {
  return std::any_of(conditions.begin(), conditions.end(), [id](const unit_condition_t& entry) {
    return entry.condition && entry.condition->id() == id;
  });
}

}  // namespace

void passives_of_grant(passive_map& map, const std::int32_t grant_id, const condition_list conditions) {
  for (const info::passiveinf_t& record : info::passiveinf_run(grant_id)) {
    if (const std::int32_t gate = record.gating_condition(); gate != 0) {
      const bool inverted = (record.passive_flags() & kGateInverted) != 0;
      // The record is skipped when presence equals inversion. For gate 7, a plain record needs 7
      // on the unit (true against false, granted), while an inverted one is skipped in that case.
      if (HasCondition(conditions, gate) == inverted) continue;
    }
    map.insert(static_cast<info::passive>(record.passive_kind()),
               {passive_t{record.grant_id(), record.passive_value(), &record}, 1u});
  }
}

namespace {

void add_unit_passives(passive_map& map, const info::unitinf_t& master, const condition_list conditions,
                       const bool with_base) {
  passives_of_grant(map, master.id(), conditions);
  if (with_base && (master.flags5() & kNoBasePassives) == 0) fld_table_select(kBaseGrant, map, 1);
}

}  // namespace

const passive_map& cached_unit_passives(unit_passive_cache& slot, const info::unitinf_t& master,
                                        const condition_list conditions, const bool with_base) {
  // Once filled, the slot answers whatever the other arguments are. After a change of master,
  // conditions or `with_base` it must be cleared, or the old map is returned.
  if (!slot.map) {
    auto map = std::make_shared<passive_map>();
    add_unit_passives(*map, master, conditions, with_base);
    // Stored only when complete, so an exception during the build leaves the slot empty.
    slot.map = std::move(map);
  }
  return *slot.map;
}

void passive_table_builder(passive_map& map, const info::unitinf_t& form, const std::span<const skill_slot_t> skills,
                           bool /*extended*/) {
  add_unit_passives(map, form, {}, true);
  for (const skill_slot_t& slot : skills) {
    if (slot.entry != nullptr) passives_of_grant(map, slot.entry->skill_id(), {});
  }
}

void fill_character_passives(passive_map& map, const std::int32_t id) {
  fld_table_select(kCharacterGrant, map, 1);
  fld_table_select(id, map, 1);
  if (get_signed(16) == id) fld_table_select(get_signed(15), map, 1);
  // Comrades' equipment is gathered in a map of its own because `item_own_passives` can add other
  // kinds too; only the entries of one kind are copied over at the end.
  passive_map comrades;
  for (const item_t& item : item_table(item_box::belongings).records) {
    item_own_passives(item, map, id, false);
    item_append_passives(item, map, id, false);
    if (item.info && (item.info->flags2() & kSharesKind61) && item.is_worn() && item.owner() != id) {
      // Evaluated for the wearer's id, not for the character whose map is being built.
      item_own_passives(item, comrades, item.owner(), false);
    }
  }
  for (const auto& entry : comrades.equal_range(kComradeKind)) map.insert(kComradeKind, entry);
}

}  // namespace tovrane::data
