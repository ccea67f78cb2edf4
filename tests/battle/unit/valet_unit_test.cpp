// Allies over their status entry and valet record: entering a battle, HP with the smallest
// normal double for 0, a fallen ally's refresh, levels and experience, the passive table with
// the youkon grants, the show-and-hide turn and the "valet" backup values.
#include <gtest/gtest.h>

#include <cfloat>

#include "battle/act/action.h"
#include "battle/logic/records/act_orders.h"
#include "battle/unit/party_fixture.h"
#include "data/progress/valet_health.h"
#include "data/progress/youkon.h"
#include "data/tagged_numbers.h"

namespace unit_test {
namespace {

using tovrane::data::game_tables;

// Both helpers go to the shared game tables rather than to a unit object, so a test can seed an
// ally's entry before MakeAlly and read afterwards what the unit stored there.
class ValetUnit : public PartyTest {
 protected:
  // Finds the entry for the id, then passes it through valet_status_for_change to get a reference
  // that may be written. The tests call this anew for each access and do not hold the reference
  // across calls that change the tables.
  static tovrane::data::valet_status_t& Entry(std::int32_t id) {
    tovrane::data::status_holder& store = tovrane::data::status_store();
    return tovrane::data::valet_status_for_change(store, tovrane::data::valet_status_entry(store, id));
  }
  static bool Active(std::int32_t id) {
    return tovrane::data::valet_active_map(game_tables().valet_active).contains(id);
  }
};

// The entry has to be seeded before MakeAlly, because entering is what raises the stored 0 to 1
// and replaces the old extra value. The 1 shows up both in the unit and in the stored entry.
TEST_F(ValetUnit, AStoredHpOfZeroEntersAtOne) {
  Entry(kAlly).hp = 0.0;
  Entry(kAlly).extra = 5;
  const auto ally = MakeAlly(1);
  EXPECT_DOUBLE_EQ(ally->hp_raw(), 1.0);
  EXPECT_EQ(tovrane::data::valet_stored_hp(kAlly), 1.0);
  EXPECT_EQ(Entry(kAlly).extra, 0) << "the creation record's extra value";
  EXPECT_TRUE(Active(kAlly));
  EXPECT_TRUE(ally->pending_refresh);
}

TEST_F(ValetUnit, WithoutAnEntryItEntersAtFullHpWithItsRecordNormalised) {
  auto [record, added] = tovrane::data::valet_table_emplace(kAlly, 3);
  ASSERT_TRUE(added);
  // The record is deliberately inconsistent: level 3 with a best level of 1 and no experience.
  // Entering lifts the best level to 3 and the experience to 30.
  record->level = {3, 1, 0};
  const auto ally = MakeAlly(1);
  // DBL_MAX in the store stands for full HP and is not an amount: hp_now gives 80 for the same
  // ally.
  EXPECT_EQ(tovrane::data::valet_stored_hp(kAlly), DBL_MAX);
  EXPECT_EQ(tovrane::data::valet_record(kAlly)->level, (tovrane::data::level_state_t{3, 3, 30}));
  EXPECT_EQ(ally->level(), 3);
  EXPECT_DOUBLE_EQ(ally->hp_now(), 80.0);
}

// The generation moves only when HP crosses 1, in either direction. Full to 0 counts once, 0 to
// 0.5 stays below 1 and does not count, and with undying set a request for 0 becomes 1, which
// crosses upward and counts again.
TEST_F(ValetUnit, HpZeroStoresTheSmallestNormalDouble) {
  const auto ally = MakeAlly(1);
  const std::uint32_t generation = system.ally_generation;
  EXPECT_FALSE(ally->set_hp(0.0, true));
  EXPECT_EQ(Entry(kAlly).hp, 2.2250738585072014e-308);
  EXPECT_LT(ally->hp_raw(), 1.0);
  EXPECT_EQ(system.ally_generation, generation + 1) << "the ally fell";
  ally->set_hp(0.5, false);
  EXPECT_EQ(system.ally_generation, generation + 1) << "still below 1";
  system.undying = true;
  ally->set_hp(0.0, false);
  EXPECT_DOUBLE_EQ(ally->hp_raw(), 1.0);
  EXPECT_EQ(system.ally_generation, generation + 2) << "back on its feet";
}

TEST_F(ValetUnit, AFallenAllyLeavesTheActiveSetAndReadsFullAfterwards) {
  const auto ally = MakeAlly(1);
  ally->set_hp(0.0, false);
  // The refresh settles the fall: it marks the unit fallen, takes the ally out of the active set
  // and resets the stored HP to full. The unit itself must no longer follow the store, or it would
  // read as healthy again.
  ally->refresh();
  EXPECT_TRUE(ally->fallen);
  EXPECT_FALSE(ally->pending_refresh);
  EXPECT_FALSE(Active(kAlly));
  // EXPECT_DOUBLE_EQ allows a few units in the last place, and the smallest normal double lies far
  // more than that from 0, so this does prove a real zero.
  EXPECT_DOUBLE_EQ(ally->hp_raw(), 0.0) << "pinned for this unit";
  EXPECT_EQ(tovrane::data::valet_stored_hp(kAlly), DBL_MAX) << "full for its next appearance";
  ally->update_actor();
  EXPECT_DOUBLE_EQ(ally->hp_raw(), 0.0);
}

// Both conditions are in the entry before the unit exists, so entering derives the type bit and
// second_form from them. The refresh then removes just kTransformed, and losing it is not treated
// as a fall.
TEST_F(ValetUnit, TheRefreshDropsTheTransformedCondition) {
  AddCondition(Entry(kAlly).conditions, kTransformed);
  AddCondition(Entry(kAlly).conditions, kSecondForm);
  const auto ally = MakeAlly(1);
  EXPECT_NE(ally->type & type_bits::ally_second_form, 0u);
  EXPECT_TRUE(ally->second_form);
  ally->refresh();
  EXPECT_FALSE(ally->has_condition(kTransformed));
  EXPECT_TRUE(ally->has_condition(kSecondForm));
  EXPECT_FALSE(ally->fallen);
  EXPECT_TRUE(Active(kAlly));
}

TEST_F(ValetUnit, WithoutARecordTheLevelSlotsReadTheDefaultAndIgnoreChanges) {
  const auto ally = MakeAlly(1);
  EXPECT_EQ(ally->level(), 1);
  EXPECT_EQ(ally->best_level(), 1);
  // Filled with nines so that a kind of 0 afterwards proves the call wrote its "no change" answer.
  level_change_t change{9, 9, 9};
  ally->set_level(change, 3);
  EXPECT_EQ(change.kind, 0);
  ally->gain_experience(change, 50);
  EXPECT_EQ(change.kind, 0);
  EXPECT_EQ(ally->level(), 1);
}

TEST_F(ValetUnit, ExperienceMovesTheRecordAndRaisesTheBestExperience) {
  Config({{7, 4}});
  tovrane::data::valet_table_emplace(kAlly, 1);
  const auto ally = MakeAlly(1);
  EXPECT_EQ(ally->level_cap(), 4);
  level_change_t change;
  // From level 1, 35 points pass the 30 at which level 3 starts. Taking 30 away leaves 5, which is
  // under the 10 of level 2, so the level falls while the best experience stays at 35.
  ally->gain_experience(change, 35);
  EXPECT_EQ(change.kind, 2);
  EXPECT_EQ(ally->level(), 3);
  EXPECT_EQ(tovrane::data::valet_best_exp(kAlly), 35);
  ally->gain_experience(change, -30);
  EXPECT_EQ(change.kind, -1);
  EXPECT_EQ(tovrane::data::valet_best_exp(kAlly), 35) << "a loss keeps the best experience";
  ally->set_level(change, 9);
  EXPECT_EQ(ally->level(), 4) << "capped";
  ally->set_level(change, 2);
  // Setting a lower level puts the experience at that level's start, 10 for level 2, but the best
  // level stays at the 4 reached before.
  EXPECT_EQ(tovrane::data::valet_record(kAlly)->level, (tovrane::data::level_state_t{2, 4, 10})) << "reset when lower";
}

TEST_F(ValetUnit, ThePassiveTableAddsTheYoukonGrants) {
  WriteTable("btPassive", test_support::Fld1(48, {
      Passive(0x2C010101, 40, 1), Passive(0x2C010102, 40, 2), Passive(0x2C010103, 40, 3), Passive(0x2C010301, 41, 1)}));
  tovrane::data::valet_table_emplace(kAlly, 1);
  // Kind 1 is granted up to 2, so the rows ending in 0101 and 0102 count and 0103 does not. Kind 3
  // at 1 brings in the row ending in 0301, which is the one that answers has_passive(41).
  tovrane::data::set_valet_youkon(kAlly, 1, 2);
  tovrane::data::set_valet_youkon(kAlly, 3, 1);
  const auto ally = MakeAlly(1);
  const auto counts = ally->collect_passives(40);
  // This has to be an ASSERT, since the next line dereferences begin().
  ASSERT_EQ(counts.size(), 2u) << "kind 1 up to its allotment of 2";
  EXPECT_EQ(counts.begin()->first->passive_param(), 1);
  EXPECT_TRUE(ally->has_passive(41));
  EXPECT_EQ(ally->passive_table(), ally->passive_table()) << "built once";
  ally->drop_caches();
  EXPECT_EQ(ally->passive_cache, nullptr);
}

TEST_F(ValetUnit, TheYouririRankIsTheMasterLookupValue) {
  const auto ally = MakeAlly(1);
  EXPECT_EQ(ally->master_lookup_value(), 0);
  // The rank is written after the unit was made and still shows, so the lookup reads the table at
  // each call and keeps no copy.
  tovrane::data::lazy_change(game_tables().valet_youriki_rank)[kAlly] = 3;
  EXPECT_EQ(ally->master_lookup_value(), 3);
}

TEST_F(ValetUnit, SightAndEquipmentAreConfigured) {
  Config({{96, 4}});
  const auto ally = MakeAlly(1);
  sight_t sight;
  ally->sight(sight);
  EXPECT_EQ(sight.range, 4);
  EXPECT_FALSE(sight.whole_floor);
  // Starts at ones so that the zero result shows the call overwrote it; the equipment values of 5
  // have no effect on an ally.
  status_t bonus{1, 1, 1, 1};
  ally->equipment_bonus_for(bonus, {5, 5, 5, 5});
  EXPECT_EQ(bonus, status_t{});
  EXPECT_TRUE(MakeAlly(2, kTempAlly)->record_bit);
}

TEST_F(ValetUnit, WithoutPassive91ItNeverTakesAShowAndHideTurn) {
  const auto ally = MakeAlly(1);
  EXPECT_FALSE(ally->peeks);
  EXPECT_EQ(ally->turn_registration, 1);
  EXPECT_DOUBLE_EQ(ally->factor, 1.0);
  logic::act_orders_t orders;
  logic::turn_context_t context;
  // A decision of 1 would produce a turn if it were asked for. The empty decisions list shows that
  // the unit returns 0 before it consults the services.
  services.decision = 1;
  EXPECT_EQ(ally->take_turn(orders, true, context), 0);
  EXPECT_TRUE(services.decisions.empty());
  EXPECT_TRUE(peeking_units().empty());
}

TEST_F(ValetUnit, WithPassive91ItRegistersOnceAndAppendsItsOrders) {
  AddCondition(Entry(kAlly).conditions, kPeeking);
  const auto ally = MakeAlly(1);
  EXPECT_TRUE(ally->peeks);
  EXPECT_EQ(ally->turn_registration, -1);
  logic::act_orders_t orders;
  logic::turn_context_t context;
  tovrane::battle::act::action_t suborders;
  // Decision 1 hides and returns -1, 2 shows and returns 1, and another value such as 7 returns 0
  // and pushes no order. The services also log the flag passed with each question, and the
  // sub-order turn asks with true.
  services.decision = 1;
  EXPECT_EQ(ally->take_turn(orders, false, context), -1);
  services.decision = 2;
  EXPECT_EQ(ally->take_turn(orders, true, context), 1);
  services.decision = 7;
  EXPECT_EQ(ally->take_turn(orders, true, context), 0);
  services.decision = 2;
  EXPECT_EQ(ally->take_turn_sub(suborders), 1);
  EXPECT_EQ(services.pushed, (std::vector<std::string>{"hide", "show", "show sub"}));
  EXPECT_EQ(services.decisions, (std::vector<bool>{false, true, true, true}));
  // Four turns leave one registration, and the list holds a weak reference, so it does not keep
  // the ally alive.
  ASSERT_EQ(peeking_units().size(), 1u);
  EXPECT_EQ(peeking_units().front().lock(), ally);
}

TEST_F(ValetUnit, TheValetValuesComeBackThroughTheRestore) {
  const auto ally = Enter<valet_unit_t>(Record(kAlly, 0x02), -3, true, 77);
  tovrane::value_writer writer = tovrane::value_writer::make_root(tovrane::tdl::type_object, false);
  ally->write(writer);
  const std::vector<std::uint8_t> bytes = tovrane::value_writer_take(writer);
  const tovrane::value_node backup = data_test::Parse(bytes);
  ASSERT_NE(restore_unit(system, backup), nullptr);
  EXPECT_EQ(services.last_factory, "valet");
  // The recording factory keeps the arguments that restore_unit read from the backup. Entering a
  // second ally with them closes the loop, and the negative order must survive the cast back to 32
  // bits.
  const auto [order, flag, extra] = services.valet_args;
  const auto again = Enter<valet_unit_t>(Record(kAlly, 0x02), static_cast<std::int32_t>(order), flag, extra);
  EXPECT_EQ(again->order, -3);
  EXPECT_TRUE(again->order_flag);
  EXPECT_EQ(again->extra, 77);
}

}  // namespace
}  // namespace unit_test
