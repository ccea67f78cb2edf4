// The rules every battle unit shares: HP, dying, events, forms, the shared counter, the split of
// a value into whole units and the search for a free cell.
#include "battle/unit/unit.h"

#include <gtest/gtest.h>

#include <climits>

#include "battle/stratum/grid.h"

#include "battle/unit/unit_fixture.h"

namespace unit_test {
namespace {

constexpr std::int32_t kNoEvents = 0x24000005;

// Puts the entry straight into the container, without a condition record and without the insertion
// rule of add_condition. The id is what the event check looks for; kind 1 and the 3 turns only
// fill the entry.
void AddCondition(TestUnit& unit, std::int32_t id) {
  unit.stored_conditions.insert(tovrane::info::passive{1}, {id, 0, nullptr, nullptr, 3.0});
}

struct UnitHpCase {
  const char* name;
  std::int32_t master;  // maximum HP 100 (plain) or 120 (tall)
  double hp;
  std::optional<double> threshold;  // configuration 26
  double now;
  bool dying;
};

class HpRules : public UnitTest, public testing::WithParamInterface<UnitHpCase> {};

TEST_P(HpRules, NowAndDying) {
  const UnitHpCase& c = GetParam();
  // A case without a threshold writes a table of 10 entries, too short to reach index 26, so the
  // built-in default is used.
  if (c.threshold) {
    WriteEntries(30, {{26, *c.threshold}});
  } else {
    WriteEntries(10, {});
  }
  const auto unit = Make(c.master);
  // The stored HP is set directly and may lie outside the valid range. hp_now corrects it on
  // reading, so code that needs the usable value should not take the field itself.
  unit->hp = c.hp;
  EXPECT_DOUBLE_EQ(unit->hp_now(), c.now);
  EXPECT_EQ(unit->is_dying(), c.dying);
}

// A unit is dying when its HP is at or below the threshold's share of the maximum: 20 of 100 by
// default, 50 of 100 with 0.5. HP below 1 reads as 0, so 0.9 counts as dying even with a threshold
// of 0.
INSTANTIATE_TEST_SUITE_P(Cases, HpRules,
                         testing::Values(UnitHpCase{"BelowOneReadsAsZero", kPlainUnit, 0.5, std::nullopt, 0.0, true},
                                         UnitHpCase{"AboveTheMaximumReadsAsIt", kTallUnit, 150.0, std::nullopt, 120.0, false},
                                         UnitHpCase{"AtTheDefaultThreshold", kPlainUnit, 20.0, std::nullopt, 20.0, true},
                                         UnitHpCase{"AboveTheDefaultThreshold", kPlainUnit, 21.0, std::nullopt, 21.0, false},
                                         UnitHpCase{"BelowOneWhateverTheThreshold", kPlainUnit, 0.9, 0.0, 0.0, true},
                                         UnitHpCase{"AtAChangedThreshold", kPlainUnit, 50.0, 0.5, 50.0, true},
                                         UnitHpCase{"AboveAChangedThreshold", kPlainUnit, 51.0, 0.5, 51.0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UnitTest, ClampToHpTakesTheStoredHp) {
  const auto unit = Make(kPlainUnit);
  unit->hp = 20.0;
  // The result is the smaller of the argument and the HP: 30 against 20 gives 20, and 30 against 0
  // gives 0.
  EXPECT_DOUBLE_EQ(unit->clamp_to_hp(30.0), 20.0);
  unit->hp = 0.0;
  EXPECT_DOUBLE_EQ(unit->clamp_to_hp(30.0), 0.0);
}

struct EventCase {
  const char* name;
  double hp;
  bool blocked;  // condition 0x24000005 present
  std::int32_t kind;
  bool allowed;
};

class EventAllowed : public UnitTest, public testing::WithParamInterface<EventCase> {};

TEST_P(EventAllowed, ByHpConditionAndKind) {
  const EventCase& c = GetParam();
  const auto unit = Make(kEventUnit);
  unit->hp = c.hp;
  if (c.blocked) AddCondition(*unit, kNoEvents);
  EXPECT_EQ(unit->event_allowed(c.kind), c.allowed);
  const std::vector<event_entry_t> entries = unit->event_entries(c.kind, 0);
  // The entries must follow the same verdict as event_allowed, one entry or none. The check on the
  // size is an ASSERT, so a wrong size ends the test before entries[0] is read from an empty
  // vector.
  ASSERT_EQ(entries.size(), c.allowed ? 1u : 0u);
  if (c.allowed) {
    EXPECT_EQ(entries[0].id, kEventUnit);
    EXPECT_EQ(entries[0].arg, 0);
    EXPECT_EQ(entries[0].kind, c.kind);
  }
}

// Kind 16 passes on a dead unit, while kind 17 is refused once the condition is present. Kind 22
// ignores the condition but needs a living unit. Kind 5 needs both life and no condition. The HP
// of 0.5 in the last case counts as dead.
INSTANTIATE_TEST_SUITE_P(Cases, EventAllowed,
                         testing::Values(EventCase{"DeadKind16", 0.0, false, 16, true},
                                         EventCase{"DeadKind17Blocked", 0.0, true, 17, false},
                                         EventCase{"LivingKind22Blocked", 50.0, true, 22, true},
                                         EventCase{"DeadKind22", 0.0, false, 22, false},
                                         EventCase{"LivingOtherKind", 50.0, false, 5, true},
                                         EventCase{"LivingOtherKindBlocked", 50.0, true, 5, false},
                                         EventCase{"DeadOtherKind", 0.5, false, 5, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Kind 5 is allowed for a living kEventUnit, so the empty result here comes from the unit's
// record.
TEST_F(UnitTest, ObjectsWithoutTheEventBitOfferNoEvents) {
  EXPECT_TRUE(Make(kPlainUnit)->event_entries(5, 0).empty());
}

TEST_F(UnitTest, SetFormDropsTheCachesOnlyOnAChange) {
  const auto unit = Make(kPlainUnit);
  // An empty record placed by hand acts as a marker: it survives a call that changes nothing and
  // disappears when the caches are dropped.
  unit->attack_record = std::make_unique<attack_record_t>();
  EXPECT_FALSE(unit->set_form(unit->info, true, false, 0));
  EXPECT_NE(unit->attack_record, nullptr);
  EXPECT_TRUE(unit->set_form(unit->info, false, true, 0));
  EXPECT_EQ(unit->attack_record, nullptr);
  EXPECT_TRUE(unit->second_form);
  // A change of the record alone also counts as a change. Only info moves to the new form;
  // base_info keeps the race the unit was made with.
  EXPECT_TRUE(unit->set_form(tovrane::info::unitinf_find(kTallUnit), false, true, 0));
  EXPECT_EQ(unit->info->id(), kTallUnit);
  EXPECT_EQ(unit->base_info->id(), kPlainUnit);
}

TEST_F(UnitTest, ObjectBitsAndActorId) {
  const auto plain = Make(kPlainUnit);
  const auto thing = Make(kObjectUnit);
  EXPECT_FALSE(plain->is_object());
  EXPECT_TRUE(thing->is_object());
  EXPECT_TRUE(thing->is_solid_object());
  EXPECT_EQ(plain->actor_id(), 501);
  EXPECT_EQ(thing->area(), (tovrane::h_rect_t<int>{3, 4, 5, 6}));
}

TEST_F(UnitTest, ControllerFlagNeedsPassiveKind28) {
  const auto unit = Make(kPlainUnit);
  // The 9 is a marker. The call must overwrite it with 0 even though the unit lacks the passive
  // and the returned flag is 0 as well.
  services.log->alternate_turn = 9;
  EXPECT_EQ(unit->controller_flag(), 0);
  EXPECT_EQ(services.log->alternate_turn, 0);
}

TEST_F(UnitTest, TheSharedCounterLivesWhileAHolderDoes) {
  const auto unit = Make(kPlainUnit);
  std::shared_ptr<std::int32_t> first = unit->shared_counter();
  EXPECT_EQ(*first, 1);
  ++*first;
  EXPECT_EQ(unit->shared_counter(), first);
  EXPECT_EQ(*unit->shared_counter(), 2);
  // This drops the last owner. The unit does not keep the counter alive itself, so the next
  // request creates a new one that starts at 1 again instead of going on from 2.
  first.reset();
  EXPECT_EQ(*unit->shared_counter(), 1);
}

struct SplitCase {
  const char* name;
  std::optional<std::int32_t> unit;  // configuration 115
  std::int32_t value;
  std::int32_t whole;
  std::int32_t left;
};

class SplitByUnit : public UnitTest, public testing::WithParamInterface<SplitCase> {};

TEST_P(SplitByUnit, MovesWholeUnitsOut) {
  const SplitCase& c = GetParam();
  // Without a configured value the short table does not reach index 115, and the built-in unit of
  // 10000 applies.
  if (c.unit) {
    WriteEntries(120, {{115, *c.unit}});
  } else {
    WriteEntries(10, {});
  }
  std::int32_t value = c.value;
  EXPECT_EQ(split_by_unit(value), c.whole);
  EXPECT_EQ(value, c.left);
}

// Division truncates toward zero and the remainder keeps the sign, so -25000 gives -2 and leaves
// -5000. INT_MIN shows that the value is not negated first, which would overflow. A configured
// unit of 0 or less moves nothing out and leaves the value as it was.
INSTANTIATE_TEST_SUITE_P(Cases, SplitByUnit,
                         testing::Values(SplitCase{"Positive", std::nullopt, 25000, 2, 5000},
                                         SplitCase{"Negative", std::nullopt, -25000, -2, -5000},
                                         SplitCase{"BelowOneUnit", std::nullopt, 9999, 0, 9999},
                                         SplitCase{"SmallestInt", std::nullopt, INT_MIN, -214748, -3648},
                                         SplitCase{"ZeroUnitFromData", 0, 25000, 0, 25000},
                                         SplitCase{"NegativeUnitFromData", -5, 25000, 0, 25000}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UnitTest, FindPlaceNearTakesTheWantedCellWhenFree) {
  const auto unit = Make(kPlainUnit);
  // The wanted cell lies three cells from the area, yet it is taken at once, because it is tried
  // before any ring.
  services.free_cells = {{5, 2}};
  const place_t place = find_place_near(*unit, {5, 5, 6, 6}, {5, 2});
  EXPECT_EQ(place.x, 5);
  EXPECT_EQ(place.z, 2);
  EXPECT_TRUE(place.found);
}

TEST_F(UnitTest, FindPlaceNearTakesTheNearestCellOfTheInnerRing) {
  const auto unit = Make(kPlainUnit);
  // Rings are searched from the area outwards, so (5, 3) loses although it is only one cell from
  // the wanted (5, 2). On the first ring the distance to the wanted cell decides: (4, 4) has 1 + 4
  // = 5 as its square, (6, 6) has 1 + 16 = 17.
  services.free_cells = {{5, 3}, {6, 6}, {4, 4}};  // (5, 3) lies on the second ring
  const place_t place = find_place_near(*unit, {5, 5, 6, 6}, {5, 2});
  EXPECT_EQ(place.x, 4);
  EXPECT_EQ(place.z, 4);
  EXPECT_TRUE(place.found);
}

TEST_F(UnitTest, FindPlaceNearWithoutAFreeCellGivesTheAreasCorner) {
  const auto unit = Make(kPlainUnit);
  // The returned corner looks like a valid place, so a caller has to check found before using it.
  // The wanted cell lies on the third ring as well and is asked twice, which makes 1 + 288 = 289
  // questions.
  const place_t place = find_place_near(*unit, {5, 5, 6, 6}, {5, 2});
  EXPECT_EQ(place.x, 5);
  EXPECT_EQ(place.z, 5);
  EXPECT_FALSE(place.found);
  // The wanted cell, then 8 rings of 8k cells each.
  EXPECT_EQ(services.asked.size(), 1u + 8u * (1 + 2 + 3 + 4 + 5 + 6 + 7 + 8));
}

TEST_F(UnitTest, TargetsAliveKindAndCentre) {
  target_ref_t none;
  // A reference with a number and no unit always counts as alive and has kind -1, while an empty
  // one is dead with kind 0.
  target_ref_t direct{5, {}};
  EXPECT_FALSE(target_alive(none));
  EXPECT_EQ(target_kind(none), 0);
  EXPECT_TRUE(target_alive(direct));
  EXPECT_EQ(target_kind(direct), -1);
  auto unit = Make(kPlainUnit);
  target_ref_t held{0, unit};
  EXPECT_TRUE(target_alive(held));
  EXPECT_EQ(target_kind(held), 1);
  // The reference does not own its unit: once the last owner lets go, the target is no longer
  // alive.
  unit.reset();
  EXPECT_FALSE(target_alive(held));
  const tovrane::stratum::grid_fpoint centre = target_centre({2, 4, 4, 8});
  const tovrane::stratum::grid_fpoint expected = tovrane::stratum::grid_rect_center({2, 4, 4, 8});
  EXPECT_EQ(centre.x, expected.x);
  EXPECT_EQ(centre.y, expected.y);
}

}  // namespace
}  // namespace unit_test

namespace unit_test {
namespace {

TEST_F(UnitTest, WithoutATextTheLabelNamesTheRace) {
  const auto unit = Make(kPlainUnit);
  EXPECT_TRUE(unit->name().empty());
  // An empty name does not make the label empty. It falls back to the race id in the form R(id),
  // so a unit without a text can still be told apart.
  const tovrane::wstring_t label = unit->label();
  ASSERT_FALSE(label.empty());
  EXPECT_EQ(std::u16string(label.c_str()), u"R(10)");
}

}  // namespace
}  // namespace unit_test
