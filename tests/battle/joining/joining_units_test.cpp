// Summoned units, floor objects and lying items joining a bare battle system, the floor's race
// distributer and the death-motion time.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <span>
#include <vector>

#include "battle/joining/actor_setup.h"
#include "battle/joining/joining_fixture.h"
#include "battle/joining/trap_factory.h"
#include "battle/stratum/grid.h"
#include "data/progress/valet_table.h"
#include "data/state/state_fixture.h"
#include "data/state/tables/carried_enemies.h"
#include "tlib/tagged/tagged_writer.h"

namespace joining_test {
namespace {

using tovrane::battle::system_t;
using tovrane::battle::unit::ltrap_t;

// Every test here runs on the twelve by twelve grid held by grid_, since units and objects join
// only on cells of a grid that has a size.
class Joining : public JoiningTest {
 protected:
  // Lays each trap on the same cell, {2, 3}, so tests differ only in record, level and
  // concealment. Level 0 lets the record's default level apply. For hidden, 0 follows the record,
  // -1 asks for concealment and 1 shows the trap.
  system_t::joined_t Trap(std::int32_t master, std::int32_t level = 0, std::int32_t hidden = 0) {
    return system.add_floor_object(Info(master), {2, 3}, level, hidden, {}, false);
  }
  // A member rather than a local, so the grid's size is set before SetUp runs and goes back to
  // zero when the fixture is destroyed.
  GridOfTwelve grid_;
};

// Each word has only its top and bottom bits set, so a left rotation leaves two neighbouring bits
// and shows the wrap. Turned by 6, bit 31 lands on bit 5 and bit 0 on bit 6, which gives 0x60;
// turned by 3 the word is 0x0C, by 5 it is 0x30 and by 8 it is 0x180.
TEST(SummonSeed, AtThreeFiveTheWordsTurnBySixThreeFiveAndEight) {
  const std::array<std::uint32_t, 4> seed{0x80000001u, 0x80000001u, 0x80000001u, 0x80000001u};
  EXPECT_EQ(tovrane::battle::joining::summon_seed(seed, 3, 5),
            (std::array<std::uint32_t, 4>{0x00000060u, 0x0000000Cu, 0x00000030u, 0x00000180u}));
  // 0x103 and 0x205 end in the bytes 3 and 5, so they must give the same four words.
  EXPECT_EQ(tovrane::battle::joining::summon_seed(seed, 0x103, 0x205), tovrane::battle::joining::summon_seed(seed, 3, 5))
      << "only the coordinates' low bytes count";
}

// The function folds over a list of lengths: NaN works as the empty start, and a NaN or infinite
// value on either side gives way to the finite one. Only when neither side is finite, as with two
// NaNs, does NaN come out.
TEST(DeathMotion, KeepsTheLongerFiniteLength) {
  using tovrane::battle::joining::longer_death_motion;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(longer_death_motion(longer_death_motion(nan, 1.5), 2.25), 2.25);
  EXPECT_EQ(longer_death_motion(2.25, 1.5), 2.25);
  EXPECT_EQ(longer_death_motion(1.5, nan), 1.5);
  EXPECT_EQ(longer_death_motion(1.5, inf), 1.5);
  EXPECT_EQ(longer_death_motion(inf, 0.75), 0.75);
  EXPECT_TRUE(std::isnan(longer_death_motion(nan, nan)));
}

// The request leaves its level unset, so the 5 the enemy reports can only come from the floor.
TEST_F(Joining, ASummonEntersTheUnitsWithTheRotatedSeedAndTheFloorLevel) {
  system.floor_mode.level = 5;
  const system_t::joined_t joined = system.add_summoned_unit(Summon(kPlainEnemy, {3, 5}, 2));
  ASSERT_NE(joined.object, nullptr);
  const auto enemy = std::dynamic_pointer_cast<tovrane::battle::unit::enemy_unit_t>(joined.object);
  ASSERT_NE(enemy, nullptr);
  EXPECT_EQ(system.units.at(enemy->id), enemy);
  EXPECT_EQ(enemy->type, 0x100u) << "a plain summon";
  EXPECT_EQ(enemy->level(), 5);
  EXPECT_EQ(joined.chain, nullptr) << "no presentation";
  // The expected state is rebuilt from the enemy's own id, the floor's seed and the cell. The id
  // is handed out on joining, so this can only be computed afterwards. The fixture's four seed
  // words differ, so a mixed-up word order would show.
  const auto expected = tovrane::battle::unit::unit_seeds(
      enemy->id, tovrane::battle::joining::summon_seed(system.floor_seed, 3, 5));
  EXPECT_EQ(enemy->seeds.state(), expected.state());
}

// Bit 0x100 marks a summon that is neither from the second table nor a mutant. The second table
// sets 0x200 instead, and a mutant sets 0x800 and 0x400 together, so both at once give 0x200 +
// 0xC00 = 0xE00.
TEST_F(Joining, CreationFlagsFollowTheSecondTableAndTheMutant) {
  struct Case {
    bool second, mutant;
    std::uint32_t type;
  };
  for (const Case c : {Case{false, false, 0x100u}, Case{true, false, 0x200u}, Case{false, true, 0xC00u},
                       Case{true, true, 0xE00u}}) {
    system_t::summon_request_t request = Summon(kPlainEnemy, {1, 1});
    request.level = 3;
    request.second_table = c.second;
    request.mutant = c.mutant;
    const auto joined = system.add_summoned_unit(request);
    ASSERT_NE(joined.object, nullptr);
    // The mask keeps bits 8 to 15, so bits outside that byte do not affect the comparison.
    EXPECT_EQ(std::dynamic_pointer_cast<tovrane::battle::unit::unit_t>(joined.object)->type & 0xFF00u, c.type);
  }
}

// The replacement is named by the field at 4 of the record's kind-49 passive. For the second
// record that field is 999, which the unit table lacks, so the summon must still succeed with the
// record it was given.
TEST_F(Joining, AMutantSummonTakesTheNamedRecordAndKeepsItsOwnWhenTheNameIsMissing) {
  system_t::summon_request_t request = Summon(kMutantSource, {1, 1});
  request.level = 3;
  request.mutant = true;
  EXPECT_EQ(system.add_summoned_unit(request).object->info->id(), kPlainEnemy);
  request.record = Info(kLostMutant);
  EXPECT_EQ(system.add_summoned_unit(request).object->info->id(), kLostMutant);
  request.mutant = false;
  request.record = Info(kMutantSource);
  EXPECT_EQ(system.add_summoned_unit(request).object->info->id(), kMutantSource) << "only a mutant is substituted";
}

// Valid coordinates run from 0 to 11 on both axes. The cases cover one past the end in x and in y,
// a negative x and a far x, for units, floor objects and items alike.
TEST_F(Joining, NothingJoinsOutsideTheGrid) {
  const std::size_t units = system.units.size();
  EXPECT_EQ(system.add_summoned_unit(Summon(kPlainEnemy, {12, 0})).object, nullptr);
  EXPECT_EQ(system.add_summoned_unit(Summon(kPlainEnemy, {-1, 3})).object, nullptr);
  EXPECT_EQ(system.units.size(), units);
  EXPECT_EQ(system.add_floor_object(Info(kStoneObject), {0, 12}, 0, 0, {}, true).object, nullptr);
  EXPECT_EQ(system.add_select_item(Info(kLyingItem), {40, 1}, 0, {kLyingItem, Info(kLyingItem)}, {}).object, nullptr);
  // A refused object must not reach the cells either, so their change count stays at zero.
  EXPECT_EQ(system.floor_object_changes(), 0u);
}

// Both kind-5 records hold 7 at offset 40, but it is used as the count only when the field at 20
// is 5. Otherwise rem takes the largest 32-bit signed value.
TEST_F(Joining, TrapsTakeTheirCountLevelAndConcealment) {
  const auto counted = std::dynamic_pointer_cast<ltrap_t>(Trap(kCountTrap).object);
  const auto plain = std::dynamic_pointer_cast<ltrap_t>(Trap(kPlainTrap, 9).object);
  const auto hiding = std::dynamic_pointer_cast<ltrap_t>(Trap(kHidingTrap).object);
  ASSERT_TRUE(counted && plain && hiding);
  EXPECT_EQ(counted->rem, 7);
  EXPECT_EQ(plain->rem, 0x7FFFFFFF) << "a kind-5 trap whose field at 20 is not 5";
  EXPECT_EQ(plain->no, 9);
  EXPECT_EQ(hiding->no, 4) << "the record's default level";
  EXPECT_TRUE(hiding->ext) << "a concealing record";
  EXPECT_FALSE(counted->ext);
  // An explicit request can show a trap whose record conceals, but it cannot conceal one whose
  // record lacks the bit.
  EXPECT_TRUE(std::dynamic_pointer_cast<ltrap_t>(Trap(kHidingTrap, 0, -1).object)->ext);
  EXPECT_FALSE(std::dynamic_pointer_cast<ltrap_t>(Trap(kHidingTrap, 0, 1).object)->ext);
  EXPECT_FALSE(std::dynamic_pointer_cast<ltrap_t>(Trap(kCountTrap, 0, -1).object)->ext)
      << "a record that does not conceal never does";
}

// An id is 0x20000000 plus the counter's low 24 bits, read before the counter advances.
TEST_F(Joining, FloorObjectsTakeObjectIdsFromTheSharedCounterAndJoinTheCells) {
  // One step before those low bits wrap: 0x01FFFFFF gives 0x20FFFFFF, then 0x02000000 has zero low
  // bits and gives 0x20000000. Bits 24 and 25 of the counter must not leak into the id.
  system.shared_counter = 0x01FFFFFF;
  const auto first = Trap(kStoneObject).object;
  const auto second = Trap(kCountTrap).object;
  EXPECT_EQ(first->id, 0x20FFFFFF);
  EXPECT_EQ(second->id, 0x20000000);
  EXPECT_EQ(std::dynamic_pointer_cast<ltrap_t>(first), nullptr) << "kind 1 is a plain floor object";
  EXPECT_EQ(system.floor_object_changes(), 2u);
  // The cell lies inside the grid, so the refusal comes from the record's kind, not from the
  // position.
  EXPECT_EQ(system.add_floor_object(Info(kLyingItem), {1, 1}, 0, 0, {}, true).object, nullptr)
      << "item kinds are refused";
}

// Both calls use the record that conceals by default, so only the state passed to the factory can
// make the difference. The visible state has to override the record.
TEST_F(Joining, EffectsLayHiddenTrapsConcealedAndVisibleOnesShown) {
  tovrane::battle::joining::system_trap_factory_t factory(system);
  const auto token = std::make_shared<int>(0);
  const auto hidden = std::dynamic_pointer_cast<ltrap_t>(
      factory.create_trap(*Info(kHidingTrap), {1, 1}, 0, tovrane::battle::logic::trap_state_hidden, token, 0));
  const auto visible = std::dynamic_pointer_cast<ltrap_t>(
      factory.create_trap(*Info(kHidingTrap), {1, 2}, 0, tovrane::battle::logic::trap_state_visible, token, 0));
  ASSERT_TRUE(hidden && visible);
  EXPECT_TRUE(hidden->ext);
  EXPECT_FALSE(visible->ext);
}

TEST_F(Joining, ALyingItemKeepsItsItemAndJoinsTheCells) {
  // The first of the four trailing values is the stack size that stack() reads back as 3.
  tovrane::data::item_t item{kLyingItem, Info(kLyingItem), tovrane::data::item_unidentified, {3, 0, 0, 0}};
  const auto joined = system.add_select_item(Info(kLyingItem), {4, 4}, 1, item, {});
  const auto made = std::dynamic_pointer_cast<tovrane::battle::unit::litem_t>(joined.object);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->item.id, kLyingItem);
  EXPECT_EQ(made->item.flags, tovrane::data::item_unidentified) << "mode 1 skips the floor's knowledge";
  EXPECT_EQ(made->item.stack(), 3);
  EXPECT_EQ(made->x, 4);
  EXPECT_EQ(system.floor_object_changes(), 1u);
}

// The list from valet_units is kept between calls, and the valet's destruction is what tells it to
// rebuild through the table's change count.
TEST_F(Joining, DestroyingAValetMakesTheValetListRebuild) {
  auto ally = MakeAlly(1);
  // The system's own references go first, so that resetting the local pointer below destroys the
  // unit.
  system.units.erase(ally->id);
  system.allies.clear();
  // Read after the removals above, so they cannot account for the change seen later.
  const std::uint32_t before = tovrane::data::valet_table_changes();
  const auto listed = system.valet_units();
  ally.reset();
  EXPECT_NE(tovrane::data::valet_table_changes(), before);
  EXPECT_NE(system.valet_units(), listed) << "a new list is made";
}

class RaceDistributer : public Joining {
 protected:
  // Builds one row with sixteen floats from offset 92, four bytes apart. In the header row these
  // columns hold race numbers; in a floor's row they hold the weights of those races.
  static FldRecord Floor(std::int32_t serial, const std::array<float, 16>& columns) {
    FldRecord record(160);
    record.Set(0, serial);
    for (std::size_t i = 0; i < columns.size(); ++i) record.Set(92 + 4 * i, columns[i]);
    return record;
  }
};

// Columns pair up by position: the header's 101 to 104 meet the weights 0, 2, 0 and 6, so only 102
// and 104 remain.
TEST_F(RaceDistributer, TakesTheRacesOfTheColumnsWithWeight) {
  WriteTable("btFloorZerin", test_support::Fld1(160, {
      Floor(static_cast<std::int32_t>(0x80000000u), {101.0f, 102.0f, 103.0f, 104.0f}),
      Floor(1, {0.0f, 2.0f, 0.0f, 6.0f}), Floor(2, {})}));
  system.floor_mode.record = tovrane::info::floorinf_find(1);
  ASSERT_NE(system.floor_mode.record, nullptr);
  const auto& races = system.make_race_distributer();
  ASSERT_EQ(races.entries.size(), 2u);
  // The sum accepts the two races in either order; the next check settles the order by weight.
  EXPECT_EQ(races.entries[0].value + races.entries[1].value, 206) << "races 102 and 104";
  EXPECT_EQ(races.entries.back().weight, 6.0) << "the heaviest last";
  // One less than the total weight: 2 + 6 - 1 = 7.
  EXPECT_EQ(races.upper, 7.0);
  EXPECT_EQ(&system.make_race_distributer(), &races) << "kept";

  system.race_distributer->entries.clear();
  system.floor_mode.record = tovrane::info::floorinf_find(2);
  EXPECT_TRUE(system.make_race_distributer().entries.empty()) << "a floor whose weights are all 0";
}

// Services whose unit factories are the battle's own.
class OwnFactoryServices : public unit_test::RecordingServices {
 public:
  using unit_creation = tovrane::battle::unit::creation_record_t;
  // The qualified call bypasses virtual dispatch, so the battle's implementation runs instead of
  // the recording one. The two overrides below do the same.
  std::shared_ptr<tovrane::battle::unit::unit_t> make_player_unit(const unit_creation& record) override {
    return unit_services_t::make_player_unit(record);
  }
  std::shared_ptr<tovrane::battle::unit::unit_t> make_valet_unit(const unit_creation& record, std::uint32_t order,
                                                                 bool flag, std::int32_t extra) override {
    return unit_services_t::make_valet_unit(record, order, flag, extra);
  }
  std::shared_ptr<tovrane::battle::unit::unit_t> make_enemy_unit(const unit_creation& record,
                                                                 std::span<const std::uint8_t> npc) override {
    // The span only views the caller's bytes, so they are copied for a test to inspect later.
    npc_bytes.assign(npc.begin(), npc.end());
    return unit_services_t::make_enemy_unit(record, npc);
  }
};

TEST_F(Joining, TheServicesOwnFactoriesMakeAndRestoreTheBattleUnits) {
  namespace bu = tovrane::battle::unit;
  OwnFactoryServices own;
  // restore_unit below receives only the system and the stored value, so the services must be in
  // place before it runs.
  system.services = &own;
  const auto player = own.make_player_unit(Record(kOwnHero, bu::type_bits::player));
  ASSERT_NE(std::dynamic_pointer_cast<bu::player_unit_t>(player), nullptr);
  // shared_from_this works only on an object already owned by a shared pointer, so this shows that
  // the factory returns a properly owned unit.
  EXPECT_EQ(player->shared_from_this(), player) << "its own weak reference is set";
  const auto valet = std::dynamic_pointer_cast<bu::valet_unit_t>(own.make_valet_unit(Record(unit_test::kAlly, 0x02), 3, false, 0));
  ASSERT_NE(valet, nullptr);
  EXPECT_EQ(valet->order, 3);

  const auto enemy = MakeEnemy(7, kPlainEnemy);
  // Set before writing, so the value checked after the restore has to have travelled through the
  // stored bytes.
  enemy->set_hp(33.0, false);
  tovrane::value_writer writer = tovrane::value_writer::make_root(tovrane::tdl::type_object, false);
  enemy->write(writer);
  const std::vector<std::uint8_t> backup = tovrane::value_writer_take(writer);
  const auto restored = std::dynamic_pointer_cast<bu::enemy_unit_t>(bu::restore_unit(system, data_test::Parse(backup)));
  ASSERT_NE(restored, nullptr) << "a real enemy from its stored record";
  EXPECT_NE(restored, enemy);
  EXPECT_EQ(restored->level(), 7);
  EXPECT_DOUBLE_EQ(restored->hp_raw(), 33.0);
  own.apply_visual_to_actor(*restored);  // no presentation: nothing to hand over
  // The system holds only the address of own, a local, so it is pointed back at the fixture's
  // services before the test ends.
  system.services = &services;
}

// The table is global state outside any fixture, so it is discarded at the start, for a known
// empty case, and again at the end so that unit 7 does not carry over into other tests.
TEST(CarriedEnemy, TheGaugeShowsTheHpTheTableKeepsElseTheUnitsOwn) {
  using tovrane::battle::joining::carried_enemy_hp;
  tovrane::data::discard_carried_enemies();
  EXPECT_EQ(carried_enemy_hp(7, 40.0), 40.0) << "no table";
  tovrane::data::carried_enemies()[7].hp = 12.5;
  EXPECT_EQ(carried_enemy_hp(7, 40.0), 12.5);
  // The table now exists but has no entry for 8, so the fallback is decided for each unit and not
  // by the table's presence.
  EXPECT_EQ(carried_enemy_hp(8, 40.0), 40.0) << "not carried";
  tovrane::data::discard_carried_enemies();
}

}  // namespace
}  // namespace joining_test
