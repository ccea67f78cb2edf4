// Building passive maps: gated grants, a battle unit's cached map, the characters' maps from
// their grants and belongings, and the caches that equipment changes drop.
#include "data/passive/unit_passives.h"

#include "data/item/containers/item_equip.h"
#include "data/passive/character_passives.h"
#include "data/state/tables/value_stores.h"
#include "passive_fixture.h"
#include "support/test_names.h"

namespace unit_passives_test {

using namespace tovrane::data;
using namespace passive_test;

namespace {

// The parameters of the entries of a kind, in order.
std::vector<std::int32_t> Params(const passive_map& map, std::int32_t kind) {
  std::vector<std::int32_t> params;
  // Gives one parameter per entry and ignores the count, so an entry held twice is still listed
  // once. Checks that care about the count read it themselves.
  for (const auto& [entry, count] : map.equal_range(static_cast<passive>(kind))) params.push_back(entry.record->passive_param());
  return params;
}

struct GateCase {
  const char* name;
  bool gate_present;
  std::vector<std::int32_t> params;  // of the kind-1 records taken: 0 ungated, 1 gated, 2 gated and inverted
};

class GrantGates : public PassiveTest, public ::testing::WithParamInterface<GateCase> {};

TEST_P(GrantGates, TakeTheRecordsTheConditionsAllow) {
  // kPlain is present in both cases, so a gate must be matched by its id and not by the list being
  // non-empty. With the gate absent, the second element is a null pointer that has to be passed
  // over.
  const std::vector<unit_condition_t> conditions{
      {tovrane::info::conditioninf_find(kPlain), 0},
      {GetParam().gate_present ? tovrane::info::conditioninf_find(kGate) : nullptr, 1}};
  passive_map map;
  passives_of_grant(map, kGated, conditions);
  EXPECT_EQ(Params(map, 1), GetParam().params);
  // Each record that passes its gate is entered once per call.
  for (const auto& [entry, count] : map.equal_range(passive{1})) EXPECT_EQ(count, 1u);
}

// The ungated record, parameter 0, is taken in both cases; exactly one of the other two joins it,
// since they share a gate and differ in the inverting flag.
const GateCase kGateCases[] = {
    {"gate present: the gated record, not the inverted one", true, {0, 1}},
    {"gate absent: the inverted record, not the gated one", false, {0, 2}},
};
INSTANTIATE_TEST_SUITE_P(Cases, GrantGates, ::testing::ValuesIn(kGateCases), test_support::ByName());

// The slot does not compare later arguments with those it was built from, so a caller needs a
// separate slot for each unit and has to empty it when the conditions change.
TEST_F(PassiveTest, AUnitsCachedMapIsBuiltOnceWithTheBaseGrantOnlyAsAllowed) {
  unit_passive_cache slot;
  const passive_map& map = cached_unit_passives(slot, *tovrane::info::unitinf_find(kHero), {}, true);
  EXPECT_TRUE(map_has_kind(passive{1}, map));
  EXPECT_TRUE(map_has_kind(passive{4}, map)) << "the base grant";
  const std::vector<unit_condition_t> gate{{tovrane::info::conditioninf_find(kGate), 0}};
  // Another unit and another condition list are passed on purpose; the equal address shows that
  // neither caused a rebuild.
  EXPECT_EQ(&cached_unit_passives(slot, *tovrane::info::unitinf_find(kNoBase), gate, true), &map)
      << "a built slot is returned as it is";

  unit_passive_cache without_base;
  // The same unit as above, so the false argument alone keeps the base grant out.
  EXPECT_FALSE(map_has_kind(passive{4}, cached_unit_passives(without_base, *tovrane::info::unitinf_find(kHero), {}, false)));
  unit_passive_cache flagged;
  // Here the argument allows the base grant and the unit's own flag refuses it: both must agree
  // before it is added.
  const passive_map& no_base = cached_unit_passives(flagged, *tovrane::info::unitinf_find(kNoBase), {}, true);
  EXPECT_TRUE(map_has_kind(passive{1}, no_base));
  EXPECT_FALSE(map_has_kind(passive{4}, no_base)) << "flags5 bit 2";
}

TEST_F(PassiveTest, ABattleUnitsTableHoldsItsFormsAndItsSkillsPassivesWithoutGatedOnes) {
  tovrane::info::skill_entry_t sword{};
  sword.set_field<std::int32_t>(0, kSword);
  tovrane::info::skill_entry_t gated{};
  gated.set_field<std::int32_t>(0, kGated);
  // The null skill stands between two real ones to show that an empty slot is skipped and does not
  // end the list.
  const std::vector<skill_slot_t> skills{{&sword, 0, true}, {nullptr, 0, true}, {&gated, 0, false}};
  passive_map map;
  passive_table_builder(map, *tovrane::info::unitinf_find(kHero), skills, true);
  EXPECT_TRUE(map_has_kind(passive{1}, map)) << "the form's grant";
  EXPECT_TRUE(map_has_kind(passive{4}, map)) << "the base grant";
  EXPECT_TRUE(map_has_kind(passive{7}, map)) << "a skill's grant";
  // No conditions are passed to the builder, so kGate counts as absent: of the gated skill's
  // parameters 0, 1 and 2, the 1 is dropped and the inverted 2 stays. The leading 0 is the hero's
  // own record.
  EXPECT_EQ(Params(map, 1), (std::vector<std::int32_t>{0, 0, 2})) << "the form's, then the skill's ungated and inverted";
}

// Signed value 15 holds a grant and signed value 16 the character who receives it. Setting 15
// alone gives the hero nothing, which is why the test fills a second map after setting 16.
TEST_F(PassiveTest, ACharactersMapHoldsItsGrantsItsItemsAndItsComradesKind61) {
  set_ivalue(15, kBonusGrant);
  // The sword and the banner have owners, the charms have none: they work by being carried.
  Carry({Worn(kSword, kHero), Make(kCharm, 0, 2), Worn(kBanner, kComrade)});
  passive_map map;
  fill_character_passives(map, kHero);
  EXPECT_TRUE(map_has_kind(passive{5}, map)) << "the shared character grant";
  EXPECT_TRUE(map_has_kind(passive{1}, map)) << "its own grant";
  EXPECT_FALSE(map_has_kind(passive{6}, map)) << "signed value 16 names another character";
  EXPECT_TRUE(map_has_kind(passive{7}, map)) << "the worn sword";
  // count gives the number of entries, here one, while the second member of the pair is how many
  // times that entry applies.
  ASSERT_EQ(map.count(passive{9}), 1u);
  EXPECT_EQ(map.equal_range(passive{9})[0].second, 2u) << "the carried charms";
  EXPECT_TRUE(map_has_kind(passive{61}, map)) << "the comrade's banner passes on kind 61";
  EXPECT_FALSE(map_has_kind(passive{62}, map)) << "but not its other kinds";

  set_ivalue(16, kHero);
  // A fresh map is needed because the fill adds to the map it is given and would double the
  // entries already there.
  passive_map granted;
  fill_character_passives(granted, kHero);
  EXPECT_TRUE(map_has_kind(passive{6}, granted)) << "signed value 15's grant";
  passive_map comrade;
  fill_character_passives(comrade, kComrade);
  EXPECT_TRUE(map_has_kind(passive{62}, comrade)) << "the wearer has all of the banner's passives";
  // The banner shares kind 61 with comrades, so its wearer could receive it by both routes; one
  // entry shows that the wearer is left out of the sharing.
  EXPECT_EQ(comrade.count(passive{61}), 1u) << "once: its own, not again as a comrade's";
}

// The maps are compared by pointer. Holding the old ones throughout keeps their addresses from
// being reused, so a different pointer really means a new map.
TEST_F(PassiveTest, EquippingDropsTheCachedMapsAndTheNextRequestSeesTheChange) {
  set_ivalue(0, kHero);
  // The sword is carried without an owner, so unlike the charms it gives nothing until it is
  // equipped.
  Carry({Make(kSword, 2)});
  const shared_passive_map before = active_character_passive_map();
  EXPECT_FALSE(map_has_kind(passive{7}, *before));
  EXPECT_EQ(character_passive_map(kHero), before) << "signed value 0 names the active map";
  const shared_passive_map comrade = character_passive_map(kComrade);
  EXPECT_EQ(character_passive_map(kComrade), comrade) << "cached";

  item_container_t& belongings = item_table_for_change(item_box::belongings);
  // The later checks mean nothing unless the equip succeeded, so any result other than 1 stops the
  // test.
  ASSERT_EQ(item_equip(belongings, belongings.records[0], kHero, false, {}), 1);
  const shared_passive_map after = active_character_passive_map();
  EXPECT_NE(after, before);
  EXPECT_TRUE(map_has_kind(passive{7}, *after));
  EXPECT_FALSE(map_has_kind(passive{7}, *before)) << "a holder keeps the old map alive";
  // The comrade's map is rebuilt too, although the hero equipped the sword: worn items can affect
  // other characters, as the banner does, so the drop covers more than the wearer.
  EXPECT_NE(character_passive_map(kComrade), comrade);

  // Held across the reset for the same reason, so that the new map cannot take over its address.
  const shared_passive_map kept = active_character_passive_map();
  reset_passive_caches();
  EXPECT_NE(active_character_passive_map(), kept) << "a reset releases the maps";
}

}  // namespace

}  // namespace unit_passives_test
