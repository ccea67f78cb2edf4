// The floor's starting population on a fixture dungeon (three floors and the floor table's header
// record, one difficulty row, two enemy kinds, stops, traps, items of three categories and a
// capture record): the placement lists of one seed against their reference and their replay, the
// enemy counts and mutants, the stop passes and multiplier, unique and excluded traps, the item
// counts, single units named by a script and the living-enemy limit of spawned batches.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "battle/joining/initial_placement.h"
#include "battle/logic/placement/placement_fixture.h"
#include "battle/presentation/facade/interface.h"
#include "battle/unit/lower.h"
#include "data/drop/game_mode.h"
#include "data/info/floor_records.h"
#include "data/info/shop_records.h"
#include "data/state/tables/floor_state.h"
#include "data/state/tables/game_tables.h"
#include "data/stratum/room_records.h"
#include "presentation_rig/rig.h"
#include "support/golden_text.h"

namespace initial_placement_test {
namespace {

namespace battle = tovrane::battle;
using battle::system_t;
using test_support::FldRecord;

enum : std::int32_t {
  kGoblin = 60,       // race column 0, weight 3; a unit (type 1)
  kBat = 61,          // race column 1, weight 1; byte 72 sign bit (a stop slot that counts)
  kRoomStop = 0x260003F4,     // kind 1012, a unit (type 1)
  kWallStop = 0x260003F6,     // kind 1014, an object (type 12)
  kFixedStop = 0x260003F3,    // kind 1011, scheduled at level 5, an object
  kSpike = 0x01000001,        // type 5
  kPit = 0x01000002,          // type 5, unique (byte 71 bit 6)
  kAlarm = 0x01000003,        // type 4, sub-kind 3: left out when kinds are excluded
  kSiren = 0x01000004,        // type 4, sub-kind 4: left out as well (on the drop list of one test)
  kHerbs = 0x02000001,        // type 6: category 6, three uses
  kRobe = 0x02000002,         // type 8: category 7
  kAmulet = 0x02000003,       // type 9: category 8
  kFixedScroll = 0x02000004,  // type 10, two uses, scheduled at level 5
};

constexpr std::int32_t kHeader = static_cast<std::int32_t>(0x80000000u);
constexpr std::int32_t kUnset = static_cast<std::int32_t>(0x80000000u);

// Room 1: x 1-5, room 2: x 7-11, room 3: x 13-18, rows 1-4; passages join them on row 1 and run
// along row 6.
const std::vector<std::string> kDungeonFloor = {
    "####################",  //
    "#11111.22222.333333#",  //
    "#11111#22222#333333#",  //
    "#11111#22222#333333#",  //
    "#11111#22222#333333#",  //
    "#.####.#####.######.",  //
    "#..................#",  //
    "####################"};

FldRecord Drop(std::int32_t id, std::int16_t percent) {
  return FldRecord(36).Set(0, id).Set<std::int16_t>(16, 1).Set<std::int16_t>(18, 99).Set<std::int16_t>(20, percent)
      .Set<std::int16_t>(22, percent).Set<std::uint8_t>(32, 0x01);
}
FldRecord Scheduled(std::int32_t id, std::int16_t level) {
  return FldRecord(36).Set(0, id).Set<std::int16_t>(4, level).Set<std::int16_t>(6, level).Set<std::uint8_t>(32, 0x01);
}

// A floor record: serial, level, counts {enemies, room stops, passage stops, traps} and the 13
// item pairs.
FldRecord FloorRow(std::int32_t serial, std::int16_t number, std::array<std::pair<std::int8_t, std::int8_t>, 4> counts,
                std::array<std::pair<std::int8_t, std::int8_t>, 13> items) {
  FldRecord record(160);
  record.Set(0, serial).Set(4, 5).Set(8, 0x25000002).Set<std::uint16_t>(12, static_cast<std::uint16_t>(number));
  for (std::size_t c = 0; c < items.size(); ++c) {
    record.Set<std::int8_t>(44 + 2 * c, items[c].first).Set<std::int8_t>(45 + 2 * c, items[c].second);
  }
  // Enemies at 76, room stops at 72, passage stops at 74, traps at 70.
  constexpr std::size_t offsets[] = {76, 72, 74, 70};
  for (std::size_t c = 0; c < counts.size(); ++c) {
    record.Set<std::int8_t>(offsets[c], counts[c].first).Set<std::int8_t>(offsets[c] + 1, counts[c].second);
  }
  record.Set(92, 3.0f).Set(96, 1.0f);
  return record;
}

class InitialPlacement : public placement_test::PlacementTest {
 protected:
  void SetUp() override {
    PlacementTest::SetUp();
    WriteTable("btUnit", test_support::Fld1(76, {
        UnitRecord(unit_test::kHero, 100.0f), UnitRecord(kGoblin, 30.0f).Set(8, 2).Set(12, 1),
        UnitRecord(kBat, 20.0f).Set(8, 2).Set(12, 1).Set<std::uint8_t>(72, 0x80),
        UnitRecord(kFixedStop, 10.0f).Set(12, 12), UnitRecord(kRoomStop, 10.0f).Set(12, 1),
        UnitRecord(kWallStop, 10.0f).Set(12, 12),
        FldRecord(76).Set(0, kSpike).Set(8, 2).Set(12, 5).Set(16, 1), FldRecord(76).Set(0, kPit).Set(8, 2).Set(12, 5).Set(16, 1)
            .Set<std::uint8_t>(71, 0x40),
        FldRecord(76).Set(0, kAlarm).Set(8, 2).Set(12, 4).Set(16, 1).Set(20, 3),
        FldRecord(76).Set(0, kSiren).Set(8, 2).Set(12, 4).Set(16, 1).Set(20, 4),
        FldRecord(76).Set(0, kHerbs).Set(8, 0x21000050).Set(12, 6).Set(16, 1).Set(28, 3),
        FldRecord(76).Set(0, kRobe).Set(8, 0x21000030).Set(12, 8).Set(16, 1),
        FldRecord(76).Set(0, kAmulet).Set(8, 0x21000040).Set(12, 9).Set(16, 1),
        FldRecord(76).Set(0, kFixedScroll).Set(8, 0x21000060).Set(12, 10).Set(16, 1).Set(28, 2)}));
    tovrane::master_table<tovrane::info::unitinf_t>().reset();
    FldRecord header(160);
    header.Set(0, kHeader).Set(92, static_cast<float>(kGoblin)).Set(96, static_cast<float>(kBat));
    // Items: total 2-4, herbs (category 6) 1-2, robes (7) 0-1, amulets (8) 1-2.
    const std::array<std::pair<std::int8_t, std::int8_t>, 13> items{{{2, 4}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0},
                                                                     {1, 2}, {0, 1}, {1, 2}, {0, 0}, {0, 0}, {0, 0},
                                                                     {0, 0}}};
    WriteTable("btFloorZerin", test_support::Fld1(160, {
        header, FloorRow(1001, 1, {{{3, 5}, {1, 2}, {0, 1}, {2, 3}}}, items),
        FloorRow(1002, 2, {{{3, 5}, {1, 2}, {0, 1}, {2, 3}}}, items),
        FloorRow(1003, 3, {{{4, 4}, {2, 2}, {1, 1}, {1, 1}}}, items)}));
    // Difficulty 0: the item counts of the next floor; traps, rewards and drops of the current one.
    WriteTable("btDifficulty", test_support::Fld1(196, {
        FldRecord(196).Set(0, 0).Set(12, 1.0f).Set(16, 1.0f).Set(20, 1.0f).Set(24, 1.0f).Set<std::int16_t>(76, 50)
            .Set<std::int8_t>(78, 1)}));
    WriteTable("btDroppednormal", test_support::Fld1(36, {
        Drop(kSpike, 100), Drop(kPit, 50), Drop(kAlarm, 100), Drop(kHerbs, 100), Drop(kRobe, 50), Drop(kAmulet, 100),
        Scheduled(kFixedScroll, 5), Drop(kRoomStop, 100), Drop(kWallStop, 100), Scheduled(kFixedStop, 5)}));
    // The stage's field settings switch no stop kind off.
    WriteTable("btField", test_support::Fld1(44, {FldRecord(44).Set<std::uint8_t>(42, 0x00)}));
    ForgetFieldRecords();
    WriteTable("btCapture", test_support::Fld1(32, {FldRecord(32).Set(0, kGoblin).Set(4, kGoblin)}));
    tovrane::data::test::set_game_mode_state({});
    system.difficulty = &tovrane::info::difficulty_for(0);
    system.floor_seed = {0x13579BDFu, 0x2468ACE0u, 0x0F1E2D3Cu, 0x4B5A6978u};
    system.seed_generators();
    Floor(kDungeonFloor);
    SetFloor(1002, 2);
  }

  void TearDown() override {
    ForgetFieldRecords();
    PlacementTest::TearDown();
  }
  static void ForgetFieldRecords() {
    tovrane::master_table<tovrane::stratum::fieldinf_t>().reset();
    tovrane::stratum::reset_field_default();
  }

  void SetFloor(std::int32_t serial, std::int32_t number) {
    system.floor_mode.serial = serial;
    system.floor_mode.level = 5;
    system.floor_mode.layout_key = static_cast<std::uint32_t>(number);
    system.floor_mode.record = tovrane::info::floorinf_find(serial);
    system.reference_floors.clear();
    system.race_distributer.reset();
  }

  std::vector<std::shared_ptr<tovrane::battle::unit::unit_t>> Enemies() const {
    std::vector<std::shared_ptr<tovrane::battle::unit::unit_t>> found;
    for (const auto& [id, unit] : system.units) {
      if (unit && unit->info && (unit->info->id() == kGoblin || unit->info->id() == kBat)) found.push_back(unit);
    }
    return found;
  }
  void ClearFloorObjects() {
    std::vector<std::int32_t> ids;
    system.cells.refresh();
    for (const auto& entry : system.cells.entries()) ids.push_back(entry.object->id);
    for (const std::int32_t id : ids) system.remove_floor_object(id);
  }
  std::size_t Lying(std::int32_t id) {
    std::size_t count = 0;
    system.cells.refresh();
    for (const auto& entry : system.cells.entries()) {
      if (entry.object && entry.object->info && entry.object->info->id() == id) ++count;
    }
    return count;
  }

  // Every unit and floor object as a line, then the generators' states.
  std::string Lists() {
    std::ostringstream out;
    for (const auto& [id, unit] : system.units) {
      out << "unit " << std::hex << unit->info->id() << std::dec << " at " << unit->area().left << "," << unit->area().top
          << " facing " << unit->dir << " type " << std::hex << unit->type << std::dec << "\n";
    }
    system.cells.refresh();
    for (const auto& entry : system.cells.entries()) {
      out << "object " << std::hex << entry.object->info->id() << std::dec << " cell " << entry.cell;
      if (auto item = std::dynamic_pointer_cast<tovrane::battle::unit::litem_t>(entry.object)) {
        out << " count " << item->item.stack();
      }
      out << "\n";
    }
    out << "rng_trap " << system.rng_trap.state() << " rng_item " << system.rng_item.state() << " rng_locate "
        << system.rng_locate.state() << " rng_reloc " << system.rng_reloc.state() << "\n";
    return out.str();
  }

  std::string PopulateOnce() {
    system.add_initial_enemies(0, kUnset);
    system.add_initial_stops();
    system.add_initial_traps_from_floor(false, false);
    system.add_initial_items(false);
    return Lists();
  }
};

TEST_F(InitialPlacement, TheSeedsPlacementListsMatchTheirReferenceAndReplay) {
  const std::string first = PopulateOnce();
  EXPECT_TRUE(test_support::MatchesGoldenText(first, "battle/system/initial_placement_seed1.txt"));
  system.units.clear();
  ClearFloorObjects();
  system.seed_generators();
  SetFloor(1002, 2);
  system.stop_multiplier = std::nan("");
  EXPECT_EQ(PopulateOnce(), first);
}

TEST_F(InitialPlacement, EnemyCountsComeFromTheCallTheFloorOrTheRooms) {
  EXPECT_FALSE(system.add_initial_enemies(0, 0));
  EXPECT_TRUE(system.units.empty());
  system.floor_mode.record = nullptr;
  EXPECT_FALSE(system.add_initial_enemies(0, kUnset)) << "without a floor record the distributer has no races";
  EXPECT_TRUE(system.units.empty());
  // The races of a floor that has them; the count from the rooms.
  SetFloor(1002, 2);
  system.make_race_distributer();
  system.floor_mode.record = nullptr;
  EXPECT_TRUE(system.add_initial_enemies(0, kUnset));
  EXPECT_EQ(Enemies().size(), 2u) << "three rooms less one";
}

TEST_F(InitialPlacement, KindOneMakesExactlyTheFirstEnemyAMutant) {
  ASSERT_TRUE(system.add_initial_enemies(1, 3));
  const auto enemies = Enemies();
  ASSERT_EQ(enemies.size(), 3u);
  std::size_t mutants = 0;
  for (const auto& enemy : enemies) mutants += (enemy->type & 0x800u) != 0 ? 1 : 0;
  EXPECT_EQ(mutants, 1u);
  EXPECT_NE(enemies.front()->type & 0x800u, 0u) << "the first made has the lowest id";
}

TEST_F(InitialPlacement, TheReservationRollsOnceACallAndAddsAnEnemy) {
  WriteEntries(130, {{124, 1.0}, {125, 1.0}});  // h = 1: the roll always passes
  tovrane::btconfig_unload();
  auto& defeated = tovrane::data::lazy_change(tovrane::data::game_tables().defeated_kinds);
  defeated.insert(kGoblin);  // it has a capture record
  system.mutant_reserved = 1;
  ASSERT_TRUE(system.add_initial_enemies(0, 3));
  std::size_t mutants = 0;
  for (const auto& enemy : Enemies()) mutants += (enemy->type & 0x800u) != 0 ? 1 : 0;
  EXPECT_EQ(mutants, 1u) << "the reservation ends with the first defeated kind";
  EXPECT_EQ(Enemies().size(), 4u) << "the mutant adds one enemy to the call";
  EXPECT_EQ(tovrane::data::floor_state(tovrane::data::battle_state()).mutant_count, 1);
}

TEST_F(InitialPlacement, TheAttemptLimitStopsACrowdedFloor) {
  Floor({"##############", "#111111111111#", "##############"});  // twelve cells in one room
  EXPECT_TRUE(system.add_initial_enemies(0, 40));
  EXPECT_LT(Enemies().size(), 13u);

  EXPECT_GT(Enemies().size(), 0u);
}

// A script asking for a billion enemies (a billion and a half attempts) stops once the floor has
// no free cell left.
TEST_F(InitialPlacement, AnAbsurdCountStopsOnceTheFloorIsFull) {
  Floor({"##############", "#111111111111#", "##############"});
  EXPECT_TRUE(system.add_initial_enemies(1000000000, 1000000000));
  EXPECT_LT(Enemies().size(), 13u);
  EXPECT_GT(Enemies().size(), 0u);
}

TEST_F(InitialPlacement, AGuardWithAHoldPassiveStartsHeldOnlyWithItsActorCommand) {
  constexpr std::int32_t kHeld = 0x24000019;
  // The goblin's kind-84 chance is 1; the condition is the passives of its grant.
  WriteTable("btPassive", test_support::Fld1(48, {FldRecord(48).Set(0, kGoblin).Set(12, 84).Set(32, 1.0f),
                                                 FldRecord(48).Set(0, kHeld).Set(12, 5)}));
  tovrane::master_table<tovrane::info::passiveinf_t>().reset();
  WriteTable("btCondition", test_support::Fld1(54, {FldRecord(54).Set(0, kHeld)}));
  tovrane::master_table<tovrane::info::conditioninf_t>().reset();

  ASSERT_TRUE(system.add_initial_enemies(0, 4));
  for (const auto& enemy : Enemies()) EXPECT_FALSE(enemy->has_condition(kHeld)) << "no actor command, no held start";
  system.units.clear();

  presentation_rig::rig_t rig;
  system.interface = std::make_unique<tovrane::Interface::interface_t>(rig.make_interface());
  ASSERT_TRUE(system.add_initial_enemies(1, 4));
  std::size_t held = 0;
  for (const auto& enemy : Enemies()) {
    const bool goblin = enemy->info->id() == kGoblin;
    const bool mutant = (enemy->type & 0x800u) != 0;
    EXPECT_EQ(enemy->has_condition(kHeld), goblin && !mutant) << "the goblin's chance is 1; a mutant never starts held";
    held += enemy->has_condition(kHeld) ? 1 : 0;
  }
  EXPECT_GE(held, 1u);
  rig.run(1.0);  // the report, the refresh and the footer play after each actor command
  system.interface.reset();
}

TEST_F(InitialPlacement, AFieldRecordsSetBitLeavesItsStopKindOut) {
  struct switch_case_t {
    std::uint8_t bits;
    std::size_t walls_at_most, fixed;
  };
  for (const switch_case_t c : {switch_case_t{0x02, 0, 1}, switch_case_t{0x01, 99, 0}}) {
    ClearFloorObjects();
    system.units.clear();
    WriteTable("btField", test_support::Fld1(44, {FldRecord(44).Set<std::uint8_t>(42, c.bits)}));
    ForgetFieldRecords();
    system.add_initial_stops();
    EXPECT_LE(Lying(kWallStop), c.walls_at_most) << "bits " << int{c.bits};
    EXPECT_EQ(Lying(kFixedStop), c.fixed) << "bits " << int{c.bits};
  }
}

TEST(MutantChance, GoesOverTheFloorLevelAndTheMutantsMade) {
  EXPECT_DOUBLE_EQ(battle::joining::mutant_chance(1, 0), 1.0 / 12.0);
  EXPECT_DOUBLE_EQ(battle::joining::mutant_chance(55, 0), 1.0 / 6.0);
  EXPECT_DOUBLE_EQ(battle::joining::mutant_chance(200, 1), 1.0 / 36.0) << "clamped at the deep end";
  EXPECT_DOUBLE_EQ(battle::joining::mutant_chance(28, 0), 1.0 / 9.0);
}

TEST_F(InitialPlacement, StopsGoToTheRoomsThenThePassagesAndTheMultiplierCounts) {
  EXPECT_DOUBLE_EQ(battle::joining::stop_multiplier(system), 2.0) << "sqrt(1 + 1 + 2): the bat's slot counts";
  ASSERT_TRUE(system.add_initial_stops());
  const tovrane::stratum::floor_t& floor = *system.floor.floor;
  system.cells.refresh();
  std::size_t walls = 0, fixed = 0;
  for (const auto& entry : system.cells.entries()) {
    const bool in_room = tovrane::stratum::room_index_of_cell(floor, entry.cell) >= 0;
    if (entry.object->info->id() == kWallStop) {
      ++walls;
      EXPECT_TRUE(in_room) << "kind 1014 is switched on only in the first pass, in the rooms";
    }
    if (entry.object->info->id() == kFixedStop) {
      ++fixed;
      EXPECT_FALSE(in_room) << "the fixed stops go with the second pass, in the passages";
    }
  }
  EXPECT_EQ(fixed, 1u);
  EXPECT_GE(walls, 1u);
}

TEST_F(InitialPlacement, TheMultiplierRaisesTheRoomPassCount) {
  // Floor 3 places two stops in the rooms and one in the passages. The multiplier 2.0 doubles
  // kind 1014's weight in the room pass, S 200 -> 300: ceil(sqrt(1.5) x 2) = 3 stops; the passage
  // pass has no kind 1014 and keeps its count.
  struct case_t {
    double multiplier;  // NaN: computed from the header record
    std::size_t in_rooms;
  };
  for (const case_t c : {case_t{1.0, 2}, case_t{std::nan(""), 3}}) {
    ClearFloorObjects();
    system.units.clear();
    SetFloor(1003, 3);
    system.stop_multiplier = c.multiplier;
    ASSERT_TRUE(system.add_initial_stops());
    const tovrane::stratum::floor_t& floor = *system.floor.floor;
    std::size_t in_rooms = 0, in_passages = 0;
    const auto count = [&](std::int32_t cell) {
      ++(tovrane::stratum::room_index_of_cell(floor, cell) >= 0 ? in_rooms : in_passages);
    };
    for (const auto& [id, unit] : system.units) {
      if (unit->info->id() == kRoomStop) count(unit->area().top * floor.tipW + unit->area().left);
    }
    system.cells.refresh();
    for (const auto& entry : system.cells.entries()) count(entry.cell);
    EXPECT_EQ(in_rooms, c.in_rooms) << c.multiplier;
    EXPECT_EQ(in_passages, 2u) << "the fixed stop and one drawn";
    EXPECT_DOUBLE_EQ(system.stop_multiplier, std::isnan(c.multiplier) ? 2.0 : 1.0);
  }
}

TEST_F(InitialPlacement, SpecialStopsNeedADensityAndADrawList) {
  system.add_initial_stops_sp(0, {{kWallStop, 3.0}});
  EXPECT_EQ(Lying(kWallStop), 0u);
  system.add_initial_stops_sp(50, {});
  system.add_initial_stops_sp(50, {{kWallStop, 0.5}, {999, 4.0}});
  EXPECT_EQ(system.cells.entries().size(), 0u);
  system.add_initial_stops_sp(10, {{kWallStop, 2.0}, {kFixedStop, 1.0}});
  EXPECT_GT(Lying(kWallStop), 0u);
  EXPECT_GT(Lying(kFixedStop), 0u);
}

TEST_F(InitialPlacement, AUniqueTrapIsLaidOnceAndExcludedKindsStayOut) {
  EXPECT_EQ(system.add_initial_traps(system.floor_record(), 30, true, false, false, {}), 30);
  EXPECT_EQ(Lying(kPit), 1u);
  EXPECT_EQ(Lying(kAlarm), 0u);
  EXPECT_EQ(Lying(kSpike), 29u);
}

TEST_F(InitialPlacement, TypeFourTrapsOfSubKindsThreeAndFourStayOffExcludedAndNonNormalFloors) {
  // The siren joins the drop list: both type-4 sub-kinds weigh as much as the spike.
  WriteTable("btDroppednormal", test_support::Fld1(36, {
      Drop(kSpike, 100), Drop(kPit, 50), Drop(kAlarm, 100), Drop(kSiren, 100), Drop(kHerbs, 100), Drop(kRobe, 50),
      Drop(kAmulet, 100), Scheduled(kFixedScroll, 5), Drop(kRoomStop, 100), Drop(kWallStop, 100),
      Scheduled(kFixedStop, 5)}));
  tovrane::master_table<tovrane::info::droppedinf_normal_t>().reset();
  struct case_t {
    bool exclude_kinds;
    std::uint32_t floor_type;  // of the layout key's bits 16-23
    bool laid;
  };
  for (const case_t c : {case_t{false, 0, true}, case_t{true, 0, false}, case_t{false, 1, false}}) {
    ClearFloorObjects();
    SetFloor(1002, 2);
    system.floor_mode.layout_key = 2u | (c.floor_type << 16);
    EXPECT_EQ(system.add_initial_traps(system.floor_record(), 30, c.exclude_kinds, false, false, {}), 30);
    EXPECT_EQ(Lying(kAlarm) > 0, c.laid) << c.exclude_kinds << " floor type " << c.floor_type;
    EXPECT_EQ(Lying(kSiren) > 0, c.laid) << c.exclude_kinds << " floor type " << c.floor_type;
  }
}

TEST_F(InitialPlacement, ExactItemsPlaceEachMatchingItemOnce) {
  ASSERT_TRUE(system.add_initial_items(true));
  EXPECT_EQ(Lying(kHerbs), 1u);
  EXPECT_EQ(Lying(kRobe), 1u);
  EXPECT_EQ(Lying(kAmulet), 1u);
  EXPECT_EQ(Lying(kFixedScroll), 1u);
}

TEST_F(InitialPlacement, TheItemCountsComeToTheirTotalOnFirstAndDeeperFloors) {
  for (const std::int32_t number : {2, 7}) {
    for (int seed = 0; seed < 6; ++seed) {
      system.rng_trap = tovrane::Xorshift::xorshift_t<64>(0x9E3779B97F4A7C15ull + static_cast<std::uint64_t>(seed));
      system.rng_item = tovrane::Xorshift::xorshift_t<64>(0xD1B54A32D192ED03ull + static_cast<std::uint64_t>(seed) * 7);
      SetFloor(1002, number);
      ClearFloorObjects();
      // The counts the call draws: the total first, then the categories.
      const tovrane::info::floorinf_t* reference = system.item_reference_floor();
      ASSERT_NE(reference, nullptr);
      tovrane::Xorshift::xorshift_t<64> draws = system.rng_item;
      std::int32_t total = 0, sum = 0;
      for (int c = 0; c < tovrane::info::floorinf_t::place_categories; ++c) {
        const std::int32_t count = std::max(0, battle::joining::draw_place_count(reference->place_count(c), draws));
        (c == 0 ? total : sum) += count;
      }
      ASSERT_TRUE(system.add_initial_items(false));
      const std::size_t drawn = Lying(kHerbs) + Lying(kRobe) + Lying(kAmulet);
      EXPECT_EQ(drawn, static_cast<std::size_t>(std::min(sum, total)))
          << "floor " << number << " seed " << seed << " sum " << sum << " total " << total;
      EXPECT_EQ(Lying(kFixedScroll), 1u);
    }
  }
}

// The periodic drop's spawner places its objects as the floor's starting items: drawn by weight
// from the level's item list, each on a free cell of a room.
TEST_F(InitialPlacement, ThePeriodicDropPlacesItsCountOfItems) {
  ClearFloorObjects();
  const auto token = std::make_shared<std::int32_t>(0);
  system.spawn_floor_objects(3, token);
  EXPECT_EQ(Lying(kHerbs) + Lying(kRobe) + Lying(kAmulet), 3u);
  EXPECT_EQ(Lying(kFixedScroll), 0u) << "only the weighted items drop";
  system.spawn_floor_objects(0, token);
  EXPECT_EQ(Lying(kHerbs) + Lying(kRobe) + Lying(kAmulet), 3u);
}

TEST_F(InitialPlacement, AnyUnitTakesAPickedCellAndTypeZeroMakesNothing) {
  const std::int32_t id = system.add_any_unit(kRoomStop, kUnset, kUnset, 2, 3, 0);
  ASSERT_NE(id, 0);
  const auto stop = system.unit_by_id(id);
  ASSERT_NE(stop, nullptr);
  EXPECT_EQ(stop->dir, 2);
  EXPECT_EQ(system.add_any_unit(unit_test::kHero, kUnset, kUnset, 0, 1, 0), 0) << "type 0 makes nothing";
  const std::int32_t trap = system.add_any_unit(kSpike, 0, 4, 0, 0, 0);
  ASSERT_NE(trap, 0);
  EXPECT_EQ(Lying(kSpike), 1u);
  EXPECT_EQ(system.add_any_unit(12345, kUnset, kUnset, 0, 1, 0), 0);
}

TEST_F(InitialPlacement, ABatchStopsDrawingOnceTheLivingEnemiesReachTheLimit) {
  // Three rooms x entry 95 (1.0): three living enemies refuse the batch.
  for (int i = 0; i < 3; ++i) EnemyAt({1 + i, 1}, kGoblin);
  std::vector<std::shared_ptr<tovrane::battle::unit::unit_t>> made;
  system.spawn_enemies(made, {kUnset, kUnset}, 4, 2, 0, false, 0.0f);
  EXPECT_TRUE(made.empty());
  system.spawn_enemies(made, {kUnset, kUnset}, 4, 2, 0, true, 0.0f);
  EXPECT_EQ(made.size(), 2u) << "forced";
  system.units.erase(made[0]->id);
  system.units.erase(made[1]->id);
  system.units.erase(system.units.begin());
  made.clear();
  system.spawn_enemies(made, {kUnset, kUnset}, 4, 3, 0, false, 1.0f);
  EXPECT_EQ(made.size(), 3u) << "decided once for the batch";
  for (const auto& unit : made) EXPECT_NE(unit->type & 0x800u, 0u) << "chance 1 makes mutants";
}

TEST(SpawnMutantChance, TheEndsNeedNoRoll) {
  EXPECT_TRUE(battle::joining::spawn_mutant_chance(1.0));
  EXPECT_FALSE(battle::joining::spawn_mutant_chance(0.0));
  EXPECT_FALSE(battle::joining::spawn_mutant_chance(std::nan("")));
}

}  // namespace
}  // namespace initial_placement_test
