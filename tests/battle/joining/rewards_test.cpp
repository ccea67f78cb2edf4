// The reward of a won fight on a small floor: the slots' placement order, the generators put
// back, the special items of the difficulty, the first room's position, its drop on the rig's
// facade; what a fall leaves (kotodama, youkon, youriki, replayed from the floor state's seeds;
// the first living boss of a group); the floor's start hooks (the reveal byte, the marked
// enemies, the item passives, the on-hit generators); the scripts' pop-ups and the valets that
// joined.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "battle/logic/controllers/controllers.h"
#include "battle/logic/placement/placement_fixture.h"
#include "battle/presentation/facade/interface.h"
#include "battle/stratum/floor_radar.h"
#include "battle/unit/lower.h"
#include "data/drop/game_mode.h"
#include "data/info/floor_records.h"
#include "data/info/shop_records.h"
#include "data/item/containers/item_tables.h"
#include "data/item/record/item_kinds.h"
#include "data/item/record/item_record.h"
#include "data/progress/valet_table.h"
#include "data/random/xorshift_draws.h"
#include "data/state/tables/floor_state.h"
#include "data/state/tables/floor_streams.h"
#include "data/state/tables/value_stores.h"
#include "data/text/bt_text.h"
#include "presentation_rig/rig.h"
#include "support/tagged_document.h"
#include "battle/support/bridge_doubles.h"

namespace rewards_test {
namespace {

namespace battle = tovrane::battle;
namespace data = tovrane::data;
using test_support::FldRecord;

// Ids of the item rows that SetUp writes into btUnit. The notes mirror the type and class set
// there, and those two values decide which reward slot an item can fill, so change a row and its
// note together.
enum : std::int32_t {
  kSword = 0x02000010,      // type 7, weapon class 5 (the hero's)
  kAxe = 0x02000011,        // type 7, weapon class 9 (no party member's)
  kRobe = 0x02000012,       // type 8
  kRing = 0x02000013,       // type 9
  kLamp = 0x02000014,       // type 10, model 0x21000060
  kBell = 0x02000015,       // type 10, model 0x21000061
  kHiddenRing = 0x02000016, // type 9, byte 71 bit 7: never a reward
  kPitfall = 0x02000017,    // type 3, no drop row
  kPillar = 0x02000018,     // type 12, no drop row
  kSpecial = 0x6300001,     // the first of the eight special items
};

// The smallest 32-bit integer, passed as a coordinate to mean that no position is given. Zero
// cannot serve, as it is a real cell.
constexpr std::int32_t kUnset = static_cast<std::int32_t>(0x80000000u);
// As a decimal number this is 135266304 + 30 = 135266334, the form in which the pop-up test meets
// it.
constexpr std::int32_t kWord = 0x8100000 + 30;  // the kotodama of group 30 at level 1

std::string TextBytes() {
  test_support::TaggedDocument text = test_support::TaggedDocument::Object();
  text.Key("1").OpenObject();
  text.Key(std::to_string(kWord)).String("Ember");
  text.Key(std::to_string(unit_test::kEnemy)).String("Ogre");
  text.Close();
  text.Key("2").OpenObject();
  text.Key("211").String("Learned <str>");
  text.Key("212").String("One youkon");
  text.Key("213").String("<num> youkon");
  text.Key("214").String("<item> changed");
  text.Key("240").String("<unit> joined");
  text.Close();
  return text.Bytes();
}

// Room 1: x 1-8, rows 1-6.
const std::vector<std::string> kRewardFloor = {
    "##########",  //
    "#11111111#",  //
    "#11111111#",  //
    "#11111111#",  //
    "#11111111#",  //
    "#11111111#",  //
    "#11111111#",  //
    "##########"};

// A drop row with the same percentage at bytes 20 and 22. The explicit int16_t and uint8_t
// arguments fix the width that is written; these fields lie two bytes apart, so a wider value
// would run into its neighbour.
FldRecord Row(std::int32_t id, std::int16_t percent) {
  return FldRecord(36).Set(0, id).Set<std::int16_t>(16, 1).Set<std::int16_t>(18, 99).Set<std::int16_t>(20, percent)
      .Set<std::int16_t>(22, percent).Set<std::uint8_t>(32, 0x01);
}
// An item row of btUnit. The default model is shared by the items that are not told apart by
// model; the lamp and the bell pass their own, since their reward slots look for a model.
FldRecord Item(std::int32_t id, std::int32_t type, std::int32_t model = 0x21000020) {
  return FldRecord(76).Set(0, id).Set(8, model).Set(12, type).Set(16, 1);
}

// The fixture swaps the game's tables for tiny ones. Each table write is paired with a reset of
// the matching master table so that later lookups read the new rows; a test that replaces a table
// has to keep that pair.
class Rewards : public placement_test::PlacementTest {
 protected:
  void SetUp() override {
    PlacementTest::SetUp();
    std::vector<FldRecord> units = {
        UnitRecord(unit_test::kHero, 100.0f).Set(20, 5), UnitRecord(unit_test::kAlly, 80.0f).Set(20, 7),
        UnitRecord(unit_test::kEnemy, 100.0f).Set(20, 8), UnitRecord(31, 100.0f), UnitRecord(32, 100.0f),
        Item(kSword, 7).Set(24, 5), Item(kAxe, 7).Set(24, 9), Item(kRobe, 8), Item(kRing, 9),
        Item(kLamp, 10, 0x21000060), Item(kBell, 10, 0x21000061),
        Item(kHiddenRing, 9).Set<std::uint8_t>(71, 0x80), Item(kPitfall, 3), Item(kPillar, 12)};
    for (std::int32_t i = 0; i < 8; ++i) units.push_back(Item(kSpecial + i, 6, 0x21000050));  // ids ascending
    WriteTable("btUnit", test_support::Fld1(76, units));
    tovrane::master_table<tovrane::info::unitinf_t>().reset();
    FldRecord floor(160);
    // Byte 78 at 100 makes an ordinary youkon drop certain. Bytes 84 and 85 are the amounts, 7 for
    // an ordinary fall and 12 for a boss, which the youkon tests expect back.
    floor.Set(0, 1001).Set(4, 5).Set(8, 0x25000002).Set<std::uint16_t>(12, 1);
    floor.Set<std::uint8_t>(78, 100).Set<std::uint8_t>(80, 100).Set<std::uint8_t>(84, 7).Set<std::uint8_t>(85, 12);
    WriteTable("btFloorZerin", test_support::Fld1(160, {floor}));
    tovrane::master_table<tovrane::info::floorinf_t>().reset();
    // No special items and no reveal bits, so a test sees either only after it has written its own
    // difficulty.
    WriteDifficulty(0.0f, 0);
    WriteRows({Row(kSword, 100), Row(kAxe, 100), Row(kRobe, 100), Row(kRing, 100), Row(kLamp, 100), Row(kBell, 100),
               Row(kHiddenRing, 100)});
    data::test::set_game_mode_state({});
    // Fixed seed words make every draw of the item generator repeatable. The lamp test pins which
    // of three lamps turns under exactly these words, so changing them changes that expectation.
    system.floor_seed = {0x13579BDFu, 0x2468ACE0u, 0x0F1E2D3Cu, 0x4B5A6978u};
    system.seed_generators();
    Floor(kRewardFloor);
    system.floor_mode.serial = 1001;
    system.floor_mode.level = 5;
    system.floor_mode.layout_key = 1;
    // The record is a pointer into the floor table, so it is looked up after the table's reset.
    // Tests that rewrite btFloorZerin fetch it again for the same reason.
    system.floor_mode.record = tovrane::info::floorinf_find(1001);
    system.reference_floors.clear();
    // Value 13 is the party level, which selects the layout of the reward slots.
    data::set_ivalue(13, 1);
    WriteLoose("data/btText.dat", TextBytes());
    tovrane::invalidate_bt_text();
  }
  // Closes the Lua state if the test made one and drops the cached text so the next test does not
  // read this one's lines. The base class goes last, in the reverse order of SetUp.
  void TearDown() override {
    if (system.lua != nullptr) lua_close(system.lua);
    system.lua = nullptr;
    tovrane::invalidate_bt_text();
    PlacementTest::TearDown();
  }
  // A Lua state whose "BTL_GetOpenedKotodama" answers `answer` for every group.
  void OpenedKotodama(const char* answer) {
    system.lua = luaL_newstate();
    luaL_openlibs(system.lua);
    // The answer is pasted in as Lua source, so "0" returns a number and "nil" returns nil. The
    // group asked for is kept in the global variable asked.
    const std::string body = std::string("function BTL_GetOpenedKotodama(g) asked = g return ") + answer + " end";
    ASSERT_EQ(luaL_dostring(system.lua, body.c_str()), 0);
  }

  // Writes a single difficulty row. The float at byte 156 is the expected number of special items,
  // where 2.5 means two and an even chance of a third; the byte at 193 holds the reveal bits that
  // the floor start reads.
  void WriteDifficulty(float special, std::uint8_t reveal) {
    WriteTable("btDifficulty", test_support::Fld1(196, {
        FldRecord(196).Set(0, 0).Set(12, 1.0f).Set(16, 1.0f).Set(20, 1.0f).Set(24, 1.0f).Set(156, special)
            .Set<std::uint8_t>(188, 100).Set<std::uint8_t>(190, 100).Set<std::uint8_t>(193, reveal)}));
    tovrane::master_table<tovrane::info::difficultyinf_t>().reset();
    // The system holds a pointer to the difficulty row, so it has to be taken anew after the
    // reset.
    system.difficulty = &tovrane::info::difficulty_for(0);
  }
  // Puts the given rows into the normal drop table and empties the dungeon one, so that only these
  // rows can supply a reward.
  void WriteRows(const std::vector<FldRecord>& rows) {
    WriteTable("btDroppednormal", test_support::Fld1(36, rows));
    WriteTable("btDropped", test_support::Fld1(36, {}));
    tovrane::master_table<tovrane::info::droppedinf_normal_t>().reset();
    tovrane::master_table<tovrane::info::droppedinf_nml_dungeon_t>().reset();
  }

  // The floor items' record ids in the order they were made.
  std::vector<std::int32_t> Laid() {
    // The map sorts by object id, and ids rise as objects are made, so walking it gives the order
    // of placement whatever order the cell list has. Objects without a record are left out.
    std::map<std::int32_t, std::int32_t> by_id;
    system.cells.refresh();
    for (const auto& entry : system.cells.entries()) {
      if (entry.object && entry.object->info) by_id[entry.object->id] = entry.object->info->id();
    }
    std::vector<std::int32_t> ids;
    for (const auto& [id, record] : by_id) ids.push_back(record);
    return ids;
  }
  // The cell numbers in the order of the cell list, not in the order of placement as Laid gives
  // them.
  std::vector<std::int32_t> Cells() {
    std::vector<std::int32_t> cells;
    system.cells.refresh();
    for (const auto& entry : system.cells.entries()) cells.push_back(entry.cell);
    return cells;
  }
  // A player whose passive of kind 110 turns lamps into bells (charge + 30, at most 50), and a
  // lamp of charge 100.
  data::item_t LampOfACharmedPlayer() {
    constexpr std::int32_t kCharm = 0x24000050;
    WriteTable("btPassive", test_support::Fld1(48, {Passive(kCharm, 110, kLamp).Set(20, kBell).Set(24, 30).Set(28, 50)}));
    tovrane::master_table<tovrane::info::passiveinf_t>().reset();
    MakePlayer({2, 2});
    // The passive reaches the player through a condition, so the player has to exist before this
    // call.
    AddCondition(PlayerStatus().conditions, kCharm);
    data::item_t lamp;
    data::make_item_record(lamp, tovrane::info::unitinf_find(kLamp), 2);
    // The charge is kept in the item's stack and works as a percentage: 100 turns for certain, 40
    // turns with a chance of 0.4.
    lamp.set_stack(100);
    return lamp;
  }
  // A floor object of the record at the cell.
  std::shared_ptr<tovrane::battle::unit::lower_t> ObjectOf(tovrane::horizontal_t<int> at, std::int32_t id,
                                                           std::int32_t record_id) {
    // The floor's second coordinate is z in the creation record, hence z takes at.y. The caller
    // chooses the object id, which lets a test give the object a name in the recording
    // presentation.
    tovrane::battle::unit::lower_creation_record_t record;
    record.system = &system;
    record.id = id;
    record.info = tovrane::info::unitinf_find(record_id);
    record.x = at.x;
    record.z = at.y;
    auto object = std::make_shared<tovrane::battle::unit::lower_t>(record);
    system.cells.add(object);
    return object;
  }
  void ClearFloorObjects() {
    // The ids are gathered first because removing an object changes the list that the loop would
    // still be walking.
    std::vector<std::int32_t> ids;
    system.cells.refresh();
    for (const auto& entry : system.cells.entries()) ids.push_back(entry.object->id);
    for (const std::int32_t id : ids) system.remove_floor_object(id);
  }
};

TEST_F(Rewards, PartyLevelOneLaysTheSlotsOutInItsOrderAndAnEmptySlotPlacesNothing) {
  // The arguments used here are the cell (4, 3), a gate of 0 that holds the special items back, no
  // defeated unit and no restriction. Without a defeated unit there is no kotodama or youkon to
  // report, so the result is 0.
  EXPECT_EQ(system.add_reward_item(4, 3, 2, 0.0f, 0, false), 0);
  // 4 the ring, 5 the lamp, 6 the bell, 0 three swords, 7 (no record of model 0x21000062), 3 two
  // robes; the axe fits no party member and the hidden ring is never offered.
  const std::vector<std::int32_t> expected = {kRing, kLamp, kBell, kSword, kSword, kSword, kRobe, kRobe};
  EXPECT_EQ(Laid(), expected);
}

TEST_F(Rewards, OnTheRigAPlacedRewardIsIdentifiedAndDropsBeforeTheChainsAfterIt) {
  presentation_rig::rig_t rig;
  // The interface is built from the local rig while the system belongs to the fixture and lives
  // longer, so the test resets the interface at its end, before the rig goes away.
  system.interface = std::make_unique<tovrane::Interface::interface_t>(rig.make_interface());
  WriteRows({Row(kRing, 100)});
  EXPECT_EQ(system.add_reward_item(4, 3, 2, 0.0f, 0, false), 0);
  EXPECT_EQ(Laid(), std::vector<std::int32_t>{kRing});
  EXPECT_EQ(data::item_kind_state(data::battle_state(), kRing), (data::memo_entry{2, true})) << "marked identified";
  // The footer follows every running chain; a chain pushed after them starts once the drop shows.
  const auto after = std::dynamic_pointer_cast<tovrane::driver::node_t>(
      rig.facade.root()->join_tails()->push(rig.facade.wait_time(0.0)));
  ASSERT_NE(after, nullptr);
  // The pushed wait takes no time of its own. That it has started and finished within this second
  // shows that the drop ahead of it in the chain has let go.
  rig.run(1.0);
  EXPECT_TRUE(after->started());
  EXPECT_TRUE(after->finished());
  system.interface.reset();
}

TEST_F(Rewards, TheSameStateLaysOutTheSameItemsAndLeavesTheGeneratorsAsTheyWere) {
  // Both generators are copied by value before the call, so the comparison is with the old state
  // and not with the live object.
  const auto item_before = system.rng_item.state();
  const auto acquire_before = system.rng_acq;
  system.add_reward_item(4, 3, 2, 0.0f, 0, false);
  EXPECT_EQ(system.rng_item.state(), item_before);
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(system.rng_acq[i].state(), acquire_before[i].state()) << i;
  const std::vector<std::int32_t> first = Laid(), first_cells = Cells();
  // The first reward has to go before the second run: its objects would take up cells and would
  // also be counted by Laid and Cells.
  ClearFloorObjects();
  system.add_reward_item(4, 3, 2, 0.0f, 0, false);
  EXPECT_EQ(Laid(), first);
  EXPECT_EQ(Cells(), first_cells);
}

TEST_F(Rewards, PartyLevelThreeGivesEachMemberTwoWeaponSlotsAndNoSpecialTools) {
  // Two swords come from the hero's class 5. No weapon row has class 7 or 8, the classes set on
  // the other two units, so their slots stay empty, and the lamp and bell slots of level one are
  // gone.
  data::set_ivalue(13, 7);  // clamped to 3
  system.add_reward_item(4, 3, 2, 0.0f, 0, false);
  const std::vector<std::int32_t> expected = {kRing, kSword, kSword, kRobe, kRobe};
  EXPECT_EQ(Laid(), expected) << "slots 1 and 2 have no weapon of their class";
}

TEST_F(Rewards, ARestrictedRewardLeavesOutItemsWithByte68Bit1) {
  // This table holds only the robe and the ring, so the drop rows of the other items no longer
  // find a record. The robe carries 0x02 in byte 68, which the restriction in the last argument
  // rejects, and the ring remains.
  WriteTable("btUnit", test_support::Fld1(76, {Item(kRobe, 8).Set<std::uint8_t>(68, 0x02), Item(kRing, 9)}));
  tovrane::master_table<tovrane::info::unitinf_t>().reset();
  system.add_reward_item(4, 3, 2, 0.0f, 0, true);
  EXPECT_EQ(Laid(), std::vector<std::int32_t>{kRing});
}

TEST_F(Rewards, ASpecialFloatOfTwoAndAHalfPlacesTwoAndRollsAHalfForAThird) {
  // With no drop rows, whatever lies on the floor afterwards must be a special item.
  WriteRows({});
  WriteDifficulty(2.5f, 0);
  // A copy of the item generator predicts the outcome: one draw below 8 for each of the two
  // certain items, then one chance of 0.5 for the remainder. The order matters, since the roll for
  // the third depends on the two draws before it.
  tovrane::Xorshift::xorshift_t<64> expected = system.rng_item;
  tovrane::Xorshift::xorshift64_below(expected, 8);
  tovrane::Xorshift::xorshift64_below(expected, 8);
  const bool third = tovrane::Xorshift::xorshift_chance(expected, 0.5);
  system.add_reward_item(4, 3, 2, 1.0f, 0, false);
  const std::vector<std::int32_t> laid = Laid();
  EXPECT_EQ(laid.size(), third ? 3u : 2u);
  for (const std::int32_t id : laid) EXPECT_TRUE(id >= kSpecial && id < kSpecial + 8) << std::hex << id;

  ClearFloorObjects();
  system.add_reward_item(4, 3, 2, 0.0f, 0, false);
  EXPECT_TRUE(Laid().empty()) << "a gate below the float epsilon places none";
}

TEST_F(Rewards, AFloorWithoutRoomsRewardsAtTheOrigin) {
  WriteRows({Row(kRing, 100)});
  // Dots carry no room number, so there is no first room to take a middle from and the position
  // falls back to (0, 0). One ring row keeps the result to a single cell.
  Floor({"....", "....", "...."});
  system.add_reward_item(kUnset, kUnset, 9, 0.0f, 0, false);
  EXPECT_EQ(Cells(), std::vector<std::int32_t>{0}) << "(0, 0), the centre of the ring";
}

TEST_F(Rewards, TheMissingPositionIsTheFirstRoomsMiddle) {
  WriteRows({Row(kRing, 100)});
  Floor({"##########",  //
         "##########",  //
         "###1111###",  //
         "###1111###",  //
         "###1111###",  //
         "##########"});
  // Only x is missing, yet the given 5 is ignored too. A cell's number is x + z * width, so the
  // middle (4, 3) on this floor of width 10 is cell 34.
  system.add_reward_item(kUnset, 5, 4, 0.0f, 0, false);
  // The room spans x 3-6 (right 7) and y 2-4 (bottom 5): 3 + (7 - 3 - 1) / 2 = 4, 2 + (5 - 2 - 1) / 2 = 3.
  EXPECT_EQ(Cells(), std::vector<std::int32_t>{4 + 3 * 10}) << "either coordinate missing takes both";
}

TEST_F(Rewards, AKotodamaOfAFreeRecordDrawsNothingAndABossNeedsNoRoll) {
  // Unit 31 gets byte 74 bit 6, the mark of a free record, which rules out an ordinary kotodama
  // drop. Unit 32 stays plain.
  WriteTable("btUnit", test_support::Fld1(76, {UnitRecord(31, 100.0f).Set<std::uint8_t>(74, 0x40), UnitRecord(32, 100.0f)}));
  tovrane::master_table<tovrane::info::unitinf_t>().reset();
  WriteEntries(44, {{43, 0.5}});
  tovrane::btconfig_unload();
  OpenedKotodama("0");
  // The height of the Lua stack before the queries; each query has to leave it as it was, or the
  // stack would grow with every fall.
  const int top = lua_gettop(system.lua);
  const auto before = data::drop_stream().state();
  EXPECT_EQ(system.kotodama_drop(31, false), 0) << "byte 74 bit 6";
  EXPECT_EQ(data::drop_stream().state(), before) << "the draw is put back";
  // The same free record does drop as a boss. The script's answer of 0 for group 30 leads to level
  // 1, which is kWord.
  EXPECT_EQ(system.kotodama_drop(31, true), kWord) << "a boss needs its switch only";
  EXPECT_EQ(lua_gettop(system.lua), top);
  EXPECT_EQ(system.add_reward_item(4, 3, 2, 0.0f, 31, false), 1) << "the kotodama level";
  // Switch 1 governs the boss's kotodama, and turning it off stops even the drop that needs no
  // roll.
  system.drop_switches[1] = false;
  EXPECT_EQ(system.kotodama_drop(31, true), 0);
}

TEST_F(Rewards, AFailingKotodamaQueryLeavesTheStackAndGivesNoDrop) {
  OpenedKotodama("nil");
  // The helper is used only to create the state; its function is replaced at once by one that
  // raises an error.
  luaL_dostring(system.lua, "function BTL_GetOpenedKotodama(g) error('broken') end");
  const int top = lua_gettop(system.lua);
  EXPECT_EQ(system.kotodama_drop(31, true), 0);
  // A failed Lua call leaves its error message on the stack, so an equal height shows that the
  // message was removed as well.
  EXPECT_EQ(lua_gettop(system.lua), top);
  luaL_dostring(system.lua, "function BTL_GetOpenedKotodama(g) return 2 end");
  EXPECT_EQ(system.kotodama_drop(31, true), 0) << "only 0 and 1 are levels";
}

TEST_F(Rewards, TheDefeatedUnitLeavesMinusItsYoukonAmount) {
  WriteRows({});
  // One result carries both kinds of drop: a positive number is the kotodama level, a negative one
  // the youkon amount, and 0 means neither. No Lua state is made in this test, and the fall yields
  // youkon.
  EXPECT_EQ(system.add_reward_item(4, 3, 2, 0.0f, 32, false), -12) << "a boss's amount, byte 85";
  data::set_ivalue(4, 999);
  EXPECT_EQ(system.add_reward_item(4, 3, 2, 0.0f, 32, false), 0) << "the youkon count is at the limit";
}

TEST_F(Rewards, YoukonAtTheLimitDrawsNothing) {
  data::set_ivalue(4, 999);
  // At 999 the limit is checked before the roll, so the stream must not move. At 998 there is room
  // for one more, and the sure chance gives grade 1, worth the 7 of byte 84.
  const auto before = data::youkon_stream().state();
  EXPECT_EQ(system.youkon_drop(false, false), 0);
  EXPECT_EQ(data::youkon_stream().state(), before);
  data::set_ivalue(4, 998);
  EXPECT_EQ(system.youkon_drop(false, false), 1) << "a chance of 100 percent";
  EXPECT_EQ(system.youkon_amount(1), 7);
}

TEST_F(Rewards, AYoukonChanceReplaysFromTheFloorStatesStream) {
  // Byte 78 at 50 gives an even chance, so the eight grades depend on the draws. The amounts are
  // left out, as only the grades are compared.
  WriteTable("btFloorZerin", test_support::Fld1(160, {FldRecord(160).Set(0, 1001).Set(4, 5).Set(8, 0x25000002)
                                                          .Set<std::uint8_t>(78, 50)}));
  tovrane::master_table<tovrane::info::floorinf_t>().reset();
  system.floor_mode.record = tovrane::info::floorinf_find(1001);
  system.reference_floors.clear();
  // The copy is taken before the first fall and then walks the same draws as the live stream. It
  // matches only if each fall takes exactly one draw.
  tovrane::Xorshift::xorshift_t<32> expected = data::youkon_stream();
  std::vector<std::int32_t> grades, replay;
  for (int i = 0; i < 8; ++i) grades.push_back(system.youkon_drop(false, false));
  for (int i = 0; i < 8; ++i) replay.push_back(tovrane::Xorshift::xorshift32_chance(expected, 0.5) ? 1 : 0);
  EXPECT_EQ(grades, replay);
}

TEST_F(Rewards, EveryDropReplaysFromTheFloorStatesSeeds) {
  WriteTable("btFloorZerin", test_support::Fld1(160, {FldRecord(160).Set(0, 1001).Set(4, 5).Set(8, 0x25000002)
                                                          .Set<std::uint8_t>(78, 50).Set<std::uint8_t>(80, 50)}));
  tovrane::master_table<tovrane::info::floorinf_t>().reset();
  system.floor_mode.record = tovrane::info::floorinf_find(1001);
  system.reference_floors.clear();
  // Kotodama 0.5, the youkon limit, one youriki rank at 100.
  WriteEntries(201, {{43, 0.5}, {187, 999.0}, {198, 1.0}, {199, 100.0}});
  tovrane::btconfig_unload();
  OpenedKotodama("0");
  const auto fallen = EnemyAt({2, 2}, 32);
  // Each case names its drop, the stream it should draw from and the value a success returns.
  // Kotodama and youriki share the drop stream, while youkon has its own.
  const struct {
    const char* name;
    std::function<std::int32_t()> drop;
    data::floor_stream stream;
    std::int32_t granted;
  } drops[] = {
      {"kotodama", [&] { return system.kotodama_drop(32, false); }, data::floor_stream::drop, kWord},
      {"youkon", [&] { return system.youkon_drop(false, false); }, data::floor_stream::youkon, 1},
      {"youriki", [&] { return system.youriki_drop(unit_test::kAlly, fallen.get(), false); },
       data::floor_stream::drop, 1},
  };
  // A fresh floor state from the same seed words, then twelve falls; the streams after them.
  const auto fresh_floor_state = [] {
    const std::int32_t seeds[] = {0x1F2E3D4C, 0x5B6A7988, 0x0A1B2C3D, 0x4E5F6071};
    // Values 8 to 11 hold the four seed words of the floor state. Discarding the battle state
    // afterwards makes the next access build the streams from these words again, so the words have
    // to be set first.
    for (std::uint32_t i = 0; i < 4; ++i) data::set_ivalue(8 + i, seeds[i]);
    data::discard_battle_state();
  };
  // Takes the state of every floor stream, not only the one expected, so the two runs are also
  // compared on streams that the drop should have left alone.
  const auto streams = [] {
    std::vector<std::uint32_t> states;
    for (std::size_t i = 0; i < data::floor_stream_count; ++i) {
      states.push_back(data::floor_stream_for_change(static_cast<data::floor_stream>(i)).state());
    }
    return states;
  };
  for (const auto& d : drops) {
    std::vector<std::vector<std::int32_t>> results;
    std::vector<std::vector<std::uint32_t>> after;
    // Both runs start from the same seeds, so twelve falls must give equal results and leave equal
    // streams behind.
    for (int run = 0; run < 2; ++run) {
      fresh_floor_state();
      results.emplace_back();
      for (int fall = 0; fall < 12; ++fall) results.back().push_back(d.drop());
      after.push_back(streams());
    }
    EXPECT_EQ(results[1], results[0]) << d.name;
    EXPECT_EQ(after[1], after[0]) << d.name;

    // A third fresh start supplies the untouched stream from which the results are worked out
    // independently.
    fresh_floor_state();
    tovrane::Xorshift::xorshift_t<32> expected = data::floor_stream_for_change(d.stream);
    std::vector<std::int32_t> rolled;
    for (int fall = 0; fall < 12; ++fall) {
      rolled.push_back(tovrane::Xorshift::xorshift32_chance(expected, 0.5) ? d.granted : 0);
    }
    EXPECT_EQ(results[0], rolled) << d.name << ": one draw of its stream a fall";
    // The twelve rolls must hold both failures and successes; otherwise a drop with a constant
    // result would pass the comparison.
    EXPECT_NE(std::ranges::count(rolled, 0), 0) << d.name;
    EXPECT_NE(std::ranges::count(rolled, d.granted), 0) << d.name;
  }
}

TEST_F(Rewards, TheFirstLivingBossCountsOncePerGroupAndNotWhileAMemberLives) {
  // Both records carry bit 0x20 of byte 71 and belong to group 30, so only the type and life of
  // the two units decide the result.
  WriteTable("btUnit", test_support::Fld1(76, {UnitRecord(31, 100.0f).Set<std::uint8_t>(71, 0x20),
                                               UnitRecord(32, 100.0f).Set<std::uint8_t>(71, 0x20)}));
  tovrane::master_table<tovrane::info::unitinf_t>().reset();
  const auto boss = EnemyAt({2, 2}, 31);
  boss->type = 0x200;
  const auto member = EnemyAt({4, 2}, 32);
  std::set<std::int32_t> groups;
  EXPECT_FALSE(system.first_living_boss(groups, *boss)) << "unit 32 of group 30 lives";
  // The first call returned false and left the set empty, so the group can still be counted. With
  // the type 0x800 the member no longer holds it back; the next call enters 30 in the set, and
  // that entry makes the third call fail.
  member->type = 0x800;
  EXPECT_TRUE(system.first_living_boss(groups, *boss)) << "a mutant member does not hold the group back";
  EXPECT_EQ(groups, std::set<std::int32_t>{30});
  EXPECT_FALSE(system.first_living_boss(groups, *boss)) << "once per group";
}

TEST_F(Rewards, AMutantFallsInTheYourikiBossClass) {
  WriteEntries(201, {{198, 1.0}, {199, 100.0}});  // one youriki rank at 100
  tovrane::btconfig_unload();
  const auto fallen = EnemyAt({2, 2});
  // The type 0x900 is the mutant bit 0x800 together with 0x100. The boss argument stays false, so
  // the type alone lifts the result to 2; with 0x100 only it is 1, and that class obeys switch 4.
  fallen->type = 0x900;
  system.reference_floors.clear();
  EXPECT_EQ(system.youriki_drop(unit_test::kAlly, fallen.get(), false), 2);
  fallen->type = 0x100;
  EXPECT_EQ(system.youriki_drop(unit_test::kAlly, fallen.get(), false), 1);
  system.drop_switches[4] = false;
  EXPECT_EQ(system.youriki_drop(unit_test::kAlly, fallen.get(), false), 0) << "the ordinary switch is off";
}

TEST_F(Rewards, RevealBitZeroRevealsTheRadarAndPushesNoMarker) {
  battle_test::RecordingPresentation shown;
  // The system keeps a bare pointer to this local object, so each test that installs one sets the
  // pointer back to null before the object goes out of scope.
  system.presentation = &shown;
  WriteDifficulty(0.0f, 0x01);
  // An enemy stands on the floor so that the empty command list means something: there was a unit
  // that could have been marked.
  EnemyAt({2, 2});
  system.on_floor_initialized();
  for (const auto& cell : system.floor.floor->mapRef->tips) {
    EXPECT_NE(cell.radar & tovrane::stratum::radar_revealed, 0u);
  }
  EXPECT_TRUE(shown.commands.empty());
  // The reveal byte is also kept in the floor state, in bits 8 to 15 of floor_info, from where it
  // is shifted down here.
  EXPECT_EQ((data::floor_state(data::battle_state()).floor_info >> 8) & 0xFFu, 0x01u);
  system.presentation = nullptr;
}

TEST_F(Rewards, RevealBitOneMarksOnlyTheEnemiesThatAct) {
  battle_test::RecordingPresentation shown;
  system.presentation = &shown;
  WriteDifficulty(0.0f, 0x02);
  constexpr std::int32_t kUnseen = 0x24000051;
  WriteTable("btPassive", test_support::Fld1(48, {Passive(kUnseen, 85, 0)}));
  tovrane::master_table<tovrane::info::passiveinf_t>().reset();
  const auto seen = EnemyAt({2, 2});
  // Each of the other two enemies is kept out by its own cause: this one by an ai that is hidden
  // while the unit peeks, the next by a passive of kind 85.
  const auto stopped = EnemyAt({4, 2});
  stopped->ai = std::make_shared<battle::logic::ai_t>();
  stopped->ai->hidden = true;
  stopped->peeks = true;
  const auto veiled = EnemyAt({6, 2});
  AddCondition(veiled->conditions_for_change(), kUnseen);
  // Checks the setup itself; without the passive the veiled enemy would not test what it stands
  // for.
  ASSERT_TRUE(veiled->has_passive(85));
  shown.names[seen->id] = "seen";
  system.on_floor_initialized();
  EXPECT_EQ(shown.commands, std::vector<std::string>{"root: markers seen"}) << "not the stopped nor the veiled one";
  system.presentation = nullptr;
}

TEST_F(Rewards, ThePlayersItemPassiveTurnsChargedItemsAndSoundsOnce) {
  data::item_t full = LampOfACharmedPlayer();
  battle_test::RecordingPresentation shown;
  system.presentation = &shown;
  data::item_t empty = full;
  empty.set_stack(0);
  std::vector<data::item_t>& items = data::item_table_for_change(data::item_box::belongings).records;
  // The order full, empty, full puts an item that cannot turn between two that must, so the single
  // sound is shown to belong to the first line and not to each change.
  items = {full, empty, full};
  system.floor_item_passives();
  EXPECT_EQ(items[0].id, kBell) << "a charge of 100 always turns";
  EXPECT_EQ(items[0].stack(), 0);
  EXPECT_EQ(items[1].id, kLamp) << "a charge of 0 never does";
  EXPECT_EQ(items[1].stack(), 30) << "then it charges by the amount";
  EXPECT_EQ(items[2].id, kBell);
  ASSERT_EQ(shown.commands.size(), 3u);
  EXPECT_EQ(shown.commands[0], "root: se ef098 1") << "at the first line only";
  // rfind with position 0 looks only at the start of the string, so this is a test of the prefix
  // and leaves the rest of the line open.
  EXPECT_EQ(shown.commands[1].rfind("root: log * ", 0), 0u);
  EXPECT_EQ(shown.commands[2].rfind("root: log * ", 0), 0u);
  system.presentation = nullptr;
}

TEST_F(Rewards, ALampBelowFullChargeTurnsByTheFixtureSeedAndItsLineSounds) {
  data::item_t lamp = LampOfACharmedPlayer();
  // At 40 the result depends on the roll. A lamp that stays would reach 40 + 30 = 70 and is held
  // at 50; one that turns is emptied to 0.
  lamp.set_stack(40);
  battle_test::RecordingPresentation shown;
  system.presentation = &shown;
  std::vector<data::item_t>& items = data::item_table_for_change(data::item_box::belongings).records;
  items = {lamp, lamp, lamp};
  // A chance of 0.4 for each lamp, drawn in table order on the item generator.
  tovrane::Xorshift::xorshift_t<64> expected = system.rng_item;
  std::vector<std::int32_t> turned;
  for (std::size_t i = 0; i < items.size(); ++i) {
    turned.push_back(tovrane::Xorshift::xorshift_chance(expected, 0.4) ? kBell : kLamp);
  }
  system.floor_item_passives();
  std::vector<std::int32_t> ids, charges;
  for (const data::item_t& item : items) {
    ids.push_back(item.id);
    charges.push_back(item.stack());
  }
  EXPECT_EQ(ids, turned);
  EXPECT_EQ(ids, (std::vector<std::int32_t>{kLamp, kLamp, kBell})) << "the fixture seed turns the third lamp";
  EXPECT_EQ(charges, (std::vector<std::int32_t>{50, 50, 0})) << "the lamps left charge by 30, at most 50";
  // Equal states show that the passive took one draw for each of the three lamps and no more.
  EXPECT_EQ(system.rng_item.state(), expected.state());
  ASSERT_EQ(shown.log_commands.size(), 1u);
  EXPECT_EQ(battle_test::Utf8(shown.log_commands[0].text), "[ffff40]{00} x0[] changed")
      << "line 214 with the turned item, nameless in this fixture, and its emptied charge";
  ASSERT_EQ(shown.commands.size(), 2u);
  EXPECT_EQ(shown.commands[0], "root: se ef098 1");
  EXPECT_EQ(shown.commands[1].rfind("root: log * ", 0), 0u);
  system.presentation = nullptr;
}

TEST_F(Rewards, TheFloorStartEmptiesTheOnHitGeneratorsAndTheFloorsChanceDrawsGoOn) {
  data::on_hit_generator(true).emplace(11u);
  data::on_hit_generator(false).emplace(12u);
  // One draw moves the generator off its starting state, so that seeding it again at the floor
  // start would show as a different state.
  data::floor_chance_generator(data::battle_state()).next();
  const std::uint32_t chance_state = data::floor_chance_generator(data::battle_state()).state();
  system.on_floor_initialized();
  EXPECT_FALSE(data::on_hit_generator(true).has_value());
  EXPECT_FALSE(data::on_hit_generator(false).has_value());
  EXPECT_EQ(data::floor_chance_generator(data::battle_state()).state(), chance_state)
      << "the monster-floor, weather and mutant draws go on, not over";
}

TEST_F(Rewards, RevealBitsTwoAndThreeMarkTheirObjectTypes) {
  battle_test::RecordingPresentation shown;
  system.presentation = &shown;
  // One object for each type in question: 3, 7, 9 and 12. The pillar of type 12 appears in none of
  // the expected lists, so no bit tried here marks it.
  const auto pit = ObjectOf({2, 2}, 901, kPitfall);
  const auto sword = ObjectOf({3, 2}, 902, kSword);
  const auto ring = ObjectOf({4, 2}, 903, kRing);
  const auto pillar = ObjectOf({5, 2}, 904, kPillar);
  shown.names = {{901, "pit"}, {902, "sword"}, {903, "ring"}, {904, "pillar"}};
  const struct {
    std::uint8_t reveal;
    std::vector<std::string> commands;
  } cases[] = {{0x04, {"root: markers pit"}},
               {0x08, {"root: markers sword ring"}},
               {0x0C, {"root: markers pit sword ring"}},
               {0x00, {}}};
  // 0x04 marks type 3 and 0x08 marks the sword and the ring; 0x0C is both bits and gives one
  // command with all three names. The commands are cleared each time, as the same floor is started
  // again for every case.
  for (const auto& c : cases) {
    shown.commands.clear();
    WriteDifficulty(0.0f, c.reveal);
    system.on_floor_initialized();
    EXPECT_EQ(shown.commands, c.commands) << int{c.reveal};
  }
  system.presentation = nullptr;
}

TEST_F(Rewards, AnUnknownKindChangesSilentlyAndFloorFlagTwoLeavesThePassiveOut) {
  data::item_t full = LampOfACharmedPlayer();
  battle_test::RecordingPresentation shown;
  system.presentation = &shown;
  // The identified flag is removed and the unidentified one set in one step, so the item does not
  // carry both.
  full.flags = (full.flags & ~data::item_identified) | data::item_unidentified;
  std::vector<data::item_t>& items = data::item_table_for_change(data::item_box::belongings).records;

  // Floor flag bit 2 (the reveal of the type-3 objects) leaves the passive out: nothing turns or charges.
  items = {full};
  WriteDifficulty(0.0f, 0x04);
  system.on_floor_initialized();
  EXPECT_EQ(items[0].id, kLamp);
  EXPECT_EQ(items[0].stack(), 100);

  // The same item and the same call with the bit cleared: now the passive runs, which shows that
  // only the flag held it back before.
  WriteDifficulty(0.0f, 0x00);
  system.on_floor_initialized();
  EXPECT_EQ(items[0].id, kBell) << "an unidentified item turns";
  EXPECT_EQ(items[0].stack(), 0);
  EXPECT_TRUE(shown.commands.empty()) << "with no sound and no line";
  system.presentation = nullptr;
}

TEST_F(Rewards, ThePopUpsPushTheirPicturesAndLogLines) {
  battle_test::RecordingPresentation shown;
  system.presentation = &shown;
  // With false only the picture is pushed; with true, as in the last call, a wait of 0.25 and a
  // log line follow it. An amount of 0 youkon also shows its picture but has no wait and no line.
  system.popup_kotodama(0x8100020, false, {3, 4});
  system.popup_youkon(5, true, {1, 2});
  system.popup_youkon(0, true, {1, 2});
  system.popup_kotodama(kWord, true, {3, 4});
  const std::vector<std::string> expected = {
      "root: popup gain 135266336 at 3,4", "root: popup at 1,2",        "root: wait 0.25", "root: log * 5 youkon",
      "root: popup at 1,2",                "root: popup gain 135266334 at 3,4", "root: wait 0.25",
      "root: log * Learned Ember"};
  EXPECT_EQ(shown.commands, expected);
  system.presentation = nullptr;
}

TEST_F(Rewards, TheAnnouncementNamesOnlyTheNewValet) {
  battle_test::RecordingPresentation shown;
  system.presentation = &shown;
  data::valet_table_mut()[unit_test::kAlly] = data::make_valet_record(unit_test::kAlly);
  // Builds the present list with the ally alone. The announcement compares the valet table with
  // this list, so it has to exist before the second valet is put in.
  system.valet_units();
  // A valet that joined without the table's change counter moving: the present list lacks it.
  data::valet_table_holder().table[unit_test::kEnemy] = data::make_valet_record(unit_test::kEnemy);
  system.announce_added_summons();
  ASSERT_EQ(shown.log.size(), 1u);
  EXPECT_EQ(battle_test::Utf8(shown.log[0].text), "[ff80ff]Ogre[] joined");
  // Announcing also brings the present list up to date, which is why the second announcement finds
  // nothing new and the log stays at one line.
  EXPECT_EQ(*system.valet_units(), (std::vector<std::int32_t>{unit_test::kAlly, unit_test::kEnemy}));
  system.announce_added_summons();
  EXPECT_EQ(shown.log.size(), 1u) << "no valet is new the second time";
  system.presentation = nullptr;
}

}  // namespace
}  // namespace rewards_test
