// The floor object and map effects with their numbers: jamming over the timed bits, cremation of
// the player's and the enemies' fuel (counts, thrown stacks, lines and pop-ups, replays), removal
// by kind around kind-5 traps and the hiding of struck units, and the map forgotten.
#include <climits>

#include "battle/logic/effect/classes/floor_object_effects.h"
#include "battle/logic/effect/helpers/moved_units.h"
#include "battle/logic/effect/helpers/steal_cremation_helpers.h"
#include "battle/logic/support/ascii_floor.h"
#include "battle/logic/support/floor_effects_fixture.h"
#include "battle/rogue/rogue_map.h"
#include "battle/unit/enemy_unit.h"
#include "battle/unit/lower.h"
#include "data/item/containers/item_tables.h"
#include "data/state/tables/floor_streams.h"
#include "data/state/tables/status_store.h"

namespace floor_map_effects_test {

using floor_effects_test::FloorEffectsTest;
using logic_test::SkillRow;
using test_support::FldRecord;
namespace logic = tovrane::battle::logic;
namespace unit = tovrane::battle::unit;
namespace act = tovrane::battle::act;
namespace data = tovrane::data;

namespace {

// Fuel (kind 0x21000062), an item of another kind, and floor objects of kinds 12 and 7.
enum : std::int32_t {
  kCoal = 0x02000010,
  kPeat = 0x02000011,
  // Not the fixture's effect_test::kStone, which is 45. This one is an item of kind 0x21000061,
  // one below the fuel kind, so it can lie in a table beside fuel and must never burn.
  kStone = 0x02000012,
  // These ids go into the same unit table as the fixture's 40 to 45, so a new object needs a
  // number that neither set uses.
  kBarrier = 50,     // record kind 12
  kFloorItem = 51,   // record kind 7 (an item kind)
  kForgetTrap = 52,  // a kind-3 trap forgotten with the map (byte 0x47 bit 0)
};
// Text id that RemoveRow stores at 0x24 of the skill row; FloorMapTexts gives it a line in
// category 2.
constexpr std::int32_t kRemoveLine = 500;

// Category 1 holds the names and category 2 the lines. Peat and Coal are named because the burn
// line prints them through its item tag; the logged text also wraps each name in a colour, which
// the expected strings below spell out.
std::string FloorMapTexts() {
  test_support::TaggedDocument text = test_support::TaggedDocument::Object();
  text.Key("1").OpenObject();
  for (const auto& [id, name] : std::vector<std::pair<int, const char*>>{
           {unit_test::kHero, "Hero"}, {unit_test::kNoItemEnemy, "Ogre"}, {kCoal, "Coal"}, {kPeat, "Peat"}}) {
    text.Key(std::to_string(id)).String(name);
  }
  text.Close();
  text.Key("2").OpenObject();
  for (const auto& [id, line] : std::vector<std::pair<int, const char*>>{
           {91, "<unit> lost <item> x<num>."}, {117, "You forget the floor."}, {118, "The markers fade."},
           {kRemoveLine, "The floor is swept."}}) {
    text.Key(std::to_string(id)).String(line);
  }
  text.Close();
  return text.Bytes();
}

// Base of the jamming, cremation, removal and forgetting tests. Run builds an effect and performs
// its global step, and the tests then compare the act order's suborders and the state left behind.
// The effect and what it was built from stay in members, so a test can go on using the effect
// after Run returns.
class FloorMapEffects : public FloorEffectsTest {
 protected:
  // The unit table is written once, before the fixture's units are made from it: a table read
  // again later would free the records they point into.
  std::vector<FldRecord> ExtraMasters() const override {
    // Offset 0 is the id, 8 the item kind and 12 the record kind. Byte 70 is 0x46, and 0x80 leaves
    // its bit 5 clear, so this enemy speaks no reactions, unlike the fixture's kEnemy.
    return {UnitRecord(unit_test::kNoItemEnemy, 100.0f).Set<std::uint8_t>(70, 0x80),
            FldRecord(76).Set(0, kBarrier).Set(12, 12), FldRecord(76).Set(0, kFloorItem).Set(12, 7),
            FldRecord(76).Set(0, kForgetTrap).Set(12, 3).Set<std::uint8_t>(0x47, 0x01),
            FldRecord(76).Set(0, kCoal).Set(8, logic::fuel_kind).Set(12, 10),
            FldRecord(76).Set(0, kPeat).Set(8, logic::fuel_kind).Set(12, 10),
            FldRecord(76).Set(0, kStone).Set(8, 0x21000061).Set(12, 10)};
  }
  void SetUp() override {
    FloorEffectsTest::SetUp();
    // Must follow the base SetUp, which writes its own btText.dat; this one replaces it, and the
    // invalidation makes the next lookup read the new file.
    WriteLoose("data/btText.dat", FloorMapTexts());
    tovrane::invalidate_bt_text();
    Table().clear();
    // A fixed state makes the burn picks repeatable from run to run.
    data::floor_stream_for_change(data::floor_stream::burn).set_state(0x12345678u);
    ASSERT_TRUE(test_support::BuildAsciiFloor(system.floor, {
        "##########",
        "#11111111#",
        "#11111111#",
        "#11111111#",
        "#11111111#",
        "#11111111#",
        "#11111111#",
        "#11111111#",
        "##########",
    }));
  }
  // The belongings table is global, and its items point into the unit table. Emptying it before
  // the base teardown keeps such pointers from reaching the next test.
  void TearDown() override {
    Table().clear();
    FloorEffectsTest::TearDown();
  }

  // Hands out the real belongings table by reference, so assigning to it sets what the player
  // carries, and reading it after Run shows what burned.
  static std::vector<data::item_t>& Table() {
    return data::item_table_for_change(data::item_box::belongings).records;
  }
  // The info pointer leads to the master record, where the fuel kind is stored, so the id has to
  // be among those in ExtraMasters.
  static data::item_t Item(std::int32_t id, std::int32_t count, std::uint32_t flags = 0) {
    data::item_t item;
    item.id = id;
    item.info = tovrane::info::unitinf_find(id);
    item.flags = flags;
    item.set_stack(count);
    return item;
  }
  // Starts with no items, so a test knows exactly which stacks can burn. Type 0x100 is a plain
  // enemy; the removal test passes 0x300 for a boss.
  std::shared_ptr<unit::enemy_unit_t> Enemy(tovrane::horizontal_t<int> at, std::uint32_t type = 0x100) {
    auto enemy = Enter<unit::enemy_unit_t>(Record(unit_test::kNoItemEnemy, type, at), 1);
    enemy->clear_items();
    return enemy;
  }
  // Pairs of id and count in table order. Flags are left out, so worn and unworn coal with equal
  // counts look the same here.
  static std::vector<std::pair<std::int32_t, std::int32_t>> Stacks(const std::vector<data::item_t>& items) {
    std::vector<std::pair<std::int32_t, std::int32_t>> stacks;
    for (const data::item_t& item : items) stacks.emplace_back(item.id, item.stack());
    return stacks;
  }

  // Runs the effect `T` of `row` for the user over the targets.
  template <class T>
  bool Run(const SkillRow& row, std::shared_ptr<unit::unit_t> by, const std::vector<std::shared_ptr<unit::unit_t>>& on = {}) {
    // Row and snapshot are stored in members first because the effect is constructed from them and
    // may be used after this call.
    record_ = row.Row();
    user_ = Snap(std::move(by));
    effect_ = std::make_unique<T>(act_order, *user_, shared, request, record_, nullptr);
    // Cleared so a second Run in one test does not see the targets of the first.
    targets_.clear();
    for (const auto& target : on) targets_.push_back(Snap(target));
    // Only the global step runs here; work on a single target needs a separate apply_to_target
    // call. The reference cast throws std::bad_cast if T has no global step.
    return dynamic_cast<logic::has_global_before_compute_t&>(*effect_).before_compute(targets_);
  }

  // Members are destroyed in reverse order, so effect_ goes before the snapshot and the row it was
  // built from. Keep it declared after them.
  tovrane::info::skillinf_t record_{};
  std::unique_ptr<logic::status_snapshot_t> user_;
  std::unique_ptr<logic::action_t> effect_;
  logic::snapshot_list_t targets_;
};

// Mode 0 burns the fuel of the targets, mode 1 that of the user. The chance at 0x34 decides
// whether anything burns; 0x38 and 0x3C are the shares of double and triple burns, so with both at
// 0 one piece goes.
SkillRow CremationRow(std::int32_t mode, float chance, float two, float three) {
  return SkillRow(0x13800060, 18).Set(0x20, mode).Set(0x34, chance).Set(0x38, two).Set(0x3C, three);
}

// ---- jamming ----

TEST_F(FloorMapEffects, JammingClearsTheBitsAndErasesEmptiedTimedPairs) {
  *Flags().detection_mask = 0x0C;
  // Clearing 0x04 turns the first pair's mask into 0, so the pair is erased, while 0x06 becomes
  // 0x02 and keeps its 5. The untimed mask goes from 0x0C to 0x08.
  Flags().extras = {{3, 0x04}, {5, 0x06}};
  Flags().update();
  EXPECT_TRUE(Run<logic::jamming_t>(SkillRow(0x13800061, 67).Set(0x20, 0x04), player));
  EXPECT_EQ(*Flags().detection_mask, 0x08u);
  EXPECT_EQ(Flags().extras, (std::vector<std::pair<std::int32_t, std::uint32_t>>{{5, 0x02}}));
  // 0x08 from the untimed mask and 0x02 from the remaining pair give 0x0A. The mask 0x0E limits
  // the check to the bits this test set.
  EXPECT_EQ(Flags().combined() & 0x0Eu, 0x0Au);
  EXPECT_EQ(Suborders(), "update_marker_t 1 " + std::to_string(Flags().combined()) + " 0 nan\n");
}

// ---- cremation ----

TEST_F(FloorMapEffects, OneBurnPerHolderTakesAPieceFromThePlayerAndAWholeStackFromAnEnemy) {
  // Only the coal stack of 3 qualifies, so the result does not depend on the random pick: stone is
  // another kind and the last stack is equipped.
  Table() = {Item(kStone, 4), Item(kCoal, 3), Item(kCoal, 2, tovrane::data::item_equipment)};
  const auto enemy = Enemy({6, 6});
  enemy->push_item(Item(kPeat, 5));
  const std::uint32_t stream_before = data::floor_stream_for_change(data::floor_stream::burn).state();
  EXPECT_TRUE(Run<logic::cremation_t>(CremationRow(0, 1.0f, 0.0f, 0.0f), ally, {player, enemy}));
  EXPECT_EQ(Stacks(Table()), (std::vector<std::pair<std::int32_t, std::int32_t>>{{kStone, 4}, {kCoal, 2}, {kCoal, 2}}))
      << "worn fuel and other kinds do not burn";
  EXPECT_TRUE(enemy->stored().items.empty()) << "an enemy's stack goes whole";
  // The enemy loses five pieces, yet its line says x1: the number counts burns, not pieces.
  EXPECT_EQ(Suborders(),
            "show_log_t<6> 6 0 0 \"[80ffff]Hero[] lost [ffff40]Coal[] x1.\" empty empty\n"
            "burn_item_t<6> 6 " + std::to_string(player->id) + " 3 4 " + std::to_string(kCoal) + " 2\n"
            "show_log_t<6> 6 0 0 \"[ff8000]Ogre[] lost [ffff40]Peat[] x1.\" empty empty\n"
            "burn_item_t<6> 6 " + std::to_string(enemy->id) + " 6 6 " + std::to_string(kPeat) + " 2\n");
  // Two holders burned, but the shared stream advanced once, so the number of burns does not shift
  // later draws from it.
  tovrane::Xorshift::xorshift_t<32> stepped(stream_before);
  stepped.next();
  EXPECT_EQ(data::floor_stream_for_change(data::floor_stream::burn).state(), stepped.state())
      << "the stored stream moves one step";
}

TEST_F(FloorMapEffects, TheLastPieceOfAStackLeavesTheTable) {
  Table() = {Item(kCoal, 1)};
  EXPECT_TRUE(Run<logic::cremation_t>(CremationRow(1, 1.0f, 0.0f, 0.0f), player));
  EXPECT_TRUE(Table().empty());
  // Burning the user's own fuel is logged at moment 3, while burning the targets' fuel is logged
  // at moment 6.
  EXPECT_EQ(Suborders(),
            "show_log_t<3> 3 0 0 \"[80ffff]Hero[] lost [ffff40]Coal[] x1.\" empty empty\n"
            "burn_item_t<3> 3 " + std::to_string(player->id) + " 3 4 " + std::to_string(kCoal) + " 2\n");
}

TEST_F(FloorMapEffects, TheThrownItemsLastPieceCannotBurnButTwoCan) {
  // The request names the stack at index 0 as the item being used. One of its pieces is spoken
  // for, so a stack of 1 has nothing to burn and a stack of 2 can lose one.
  request.item_id = kCoal;
  request.item_index = 0;
  Table() = {Item(kCoal, 1)};
  EXPECT_TRUE(Run<logic::cremation_t>(CremationRow(1, 1.0f, 0.0f, 0.0f), player));
  EXPECT_EQ(Stacks(Table()), (std::vector<std::pair<std::int32_t, std::int32_t>>{{kCoal, 1}}));
  EXPECT_EQ(Suborders(), "");

  Table() = {Item(kCoal, 2)};
  EXPECT_TRUE(Run<logic::cremation_t>(CremationRow(1, 1.0f, 0.0f, 0.0f), player));
  EXPECT_EQ(Stacks(Table()), (std::vector<std::pair<std::int32_t, std::int32_t>>{{kCoal, 1}}));
}

TEST_F(FloorMapEffects, ThreeBurnsAndNoChanceAndNoHolder) {
  // Four pieces in all, and three burn. The pick decides which stacks shrink, so the test sums the
  // counts instead of comparing stacks.
  Table() = {Item(kCoal, 3), Item(kPeat, 1)};
  EXPECT_TRUE(Run<logic::cremation_t>(CremationRow(0, 1.0f, 0.0f, 1.0f), ally, {player}));
  std::int32_t left = 0;
  for (const data::item_t& item : Table()) left += item.stack();
  EXPECT_EQ(left, 1) << "a share of three burns three pieces";

  act_order.suborders.clear();
  Table() = {Item(kCoal, 3)};
  EXPECT_TRUE(Run<logic::cremation_t>(CremationRow(0, 0.0f, 0.0f, 0.0f), ally, {player}));
  EXPECT_EQ(Stacks(Table()), (std::vector<std::pair<std::int32_t, std::int32_t>>{{kCoal, 3}}));
  // The user is the valet here, so the coal in the player's belongings is not touched. The empty
  // suborder check covers this run and the zero-chance run before it.
  EXPECT_TRUE(Run<logic::cremation_t>(CremationRow(1, 1.0f, 0.0f, 0.0f), ally));
  EXPECT_EQ(Suborders(), "") << "the user's own mode burns only the player's";
}

TEST_F(FloorMapEffects, TheSameSeededStateBurnsTheSameItemsTwice) {
  // Table, stream state and suborders are all reset on each call; if any carried over, the second
  // result could differ for reasons other than the seed.
  const auto burn = [this] {
    Table() = {Item(kCoal, 3), Item(kPeat, 2), Item(kCoal, 4), Item(kPeat, 1)};
    data::floor_stream_for_change(data::floor_stream::burn).set_state(0x0BADF00Du);
    act_order.suborders.clear();
    Run<logic::cremation_t>(CremationRow(0, 1.0f, 1.0f, 1.0f), ally, {player});
    return std::make_pair(Stacks(Table()), Suborders());
  };
  const auto first = burn();
  EXPECT_EQ(burn(), first);
  // Without this, two runs that burned nothing would also compare equal.
  EXPECT_NE(first.second, "");
}

// ---- removal ----

class FloorMapRemoval : public FloorMapEffects {
 protected:
  // The kind-5 trap shares cell (2, 2) with one kind-4 object, and a second kind-4 object lies in
  // the open. Comparing the two shows whether the trap shielded its cell.
  void Lay() {
    guard = FloorObject<unit::ltrap_t>(effect_test::kGuardTrap, {2, 2});
    guarded = FloorObject(effect_test::kKind4, {2, 2});
    loose = FloorObject(effect_test::kKind4, {5, 5});
    item = FloorObject(kFloorItem, {5, 6});
    kind3 = FloorObject<unit::ltrap_t>(effect_test::kOtherTrap, {6, 5});
    barrier = FloorObject(kBarrier, {7, 5});
  }
  // Sorted, as Ids is, so that comparisons do not depend on the order of the cell list.
  std::vector<std::int32_t> Left() const {
    std::vector<std::int32_t> ids;
    for (const auto& entry : system.cells.entries()) ids.push_back(entry.object->id);
    std::sort(ids.begin(), ids.end());
    return ids;
  }
  static std::vector<std::int32_t> Ids(std::initializer_list<std::shared_ptr<unit::lower_t>> objects) {
    std::vector<std::int32_t> ids;
    for (const auto& object : objects) ids.push_back(object->id);
    std::sort(ids.begin(), ids.end());
    return ids;
  }
  // Flag 0x20 alone takes the kind-7 item and leaves kind 4; 0x38 takes both. Flag 0x02 hides
  // struck units instead.
  static SkillRow RemoveRow(std::uint8_t flags, std::int32_t line = 0) {
    return SkillRow(0x13800062, 19).Set<std::uint8_t>(0x20, flags).Set(0x24, line);
  }

  std::shared_ptr<unit::lower_t> guard, guarded, loose, item, kind3, barrier;
};

TEST_F(FloorMapRemoval, AKind5TrapKeepsItsCellAndKinds3And12Stay) {
  Lay();
  const std::uint32_t before = system.floor_object_changes();
  EXPECT_TRUE(Run<logic::remove_t>(RemoveRow(0x38, kRemoveLine), player));
  EXPECT_EQ(Left(), Ids({guard, guarded, kind3, barrier}));
  // Two objects were removed, but the change counter rises once for the whole sweep.
  EXPECT_EQ(system.floor_object_changes(), before + 1);
  EXPECT_EQ(Suborders(),
            "erase_actors_t [" + std::to_string(loose->id) + "," + std::to_string(item->id) + "] empty 0 0\n"
            "show_log_t<5> 5 0 0 \"The floor is swept.\" empty empty\n");
}

TEST_F(FloorMapRemoval, OnAKind5TrapOnlyTheUsersOwnCellIsCleared) {
  Lay();
  // Puts the player on the guard trap's cell. It has to happen before Run, which takes the
  // snapshot. The same flags now remove the trap and its neighbour, and nothing in other cells.
  player->has_area_t::area = {2, 2, 3, 3};
  EXPECT_TRUE(Run<logic::remove_t>(RemoveRow(0x38), player));
  EXPECT_EQ(Left(), Ids({loose, item, kind3, barrier}));
}

TEST_F(FloorMapRemoval, TheFlagsChooseTheKindsAndNothingRemovedChangesNothing) {
  Lay();
  EXPECT_TRUE(Run<logic::remove_t>(RemoveRow(0x20), player));
  EXPECT_EQ(Left(), Ids({guard, guarded, loose, kind3, barrier}));
  act_order.suborders.clear();
  const std::uint32_t before = system.floor_object_changes();
  // The only matching item is already gone. The effect still reports success, but neither the
  // counter nor the suborders move.
  EXPECT_TRUE(Run<logic::remove_t>(RemoveRow(0x20), player));
  EXPECT_EQ(system.floor_object_changes(), before);
  EXPECT_EQ(Suborders(), "");
}

TEST_F(FloorMapRemoval, StruckUnitsOfNoPartyThatAreNoBossesHide) {
  const auto enemy = Enemy({6, 6});
  const auto boss = Enemy({8, 6}, 0x300);
  EXPECT_TRUE(Run<logic::remove_t>(RemoveRow(0x02), player));
  // Run left the effect in effect_, so the per-target step is called on the same object that did
  // the global step.
  auto& removal = dynamic_cast<logic::remove_t&>(*effect_);
  act::subject_t hit = Subject(*enemy);
  EXPECT_TRUE(removal.apply_to_target(hit, *Snap(enemy)));
  // The hidden subject is marked with INT32_MIN in spare_word.
  EXPECT_EQ(hit.spare_word, INT32_MIN);
  // Result code 1 stands for a miss; Subject's default of 2 is a hit.
  act::subject_t missed = Subject(*enemy, 1);
  EXPECT_FALSE(removal.apply_to_target(missed, *Snap(enemy)));
  act::subject_t boss_hit = Subject(*boss);
  EXPECT_FALSE(removal.apply_to_target(boss_hit, *Snap(boss)));
  act::subject_t ally_hit = Subject(*ally);
  EXPECT_FALSE(removal.apply_to_target(ally_hit, *Snap(ally)));
  EXPECT_EQ(Suborders(), "hide_actor_t " + std::to_string(enemy->id) + " empty 0 1 1\n");
}

// ---- forgetting the map ----

class FloorMapForgetting : public FloorMapEffects {
 protected:
  void SetUp() override {
    FloorMapEffects::SetUp();
    // Every cell starts with radar bits set, so a cleared value can only come from the effect.
    for (auto& cell : Map().tips) cell.radar = 0x3;
  }
  // Dereferences the built floor, so it is valid only after the base SetUp has run.
  ROGUE::CRogueMap& Map() { return *system.floor.floor->mapRef; }
  static SkillRow ForgetRow() { return SkillRow(0x13800063, 27); }
};

TEST_F(FloorMapForgetting, TheMapGoesButDetectionBits40And80Stay) {
  *Flags().detection_mask = 0xFF;
  Flags().extras = {{3, 0x01}};
  Flags().update();
  // These three start non-zero so their reset is visible. In floor_info the bits 0x0F00 are
  // dropped and 0x000F survives.
  system.floor_sight = 4;
  data::player_status_for_change(data::status_store()).sight_cache = 7;
  data::floor_state_for_change(data::battle_state()).floor_info = 0x0F0Fu;
  // Only this trap has bit 0 of byte 0x47 set, so it alone is hidden again; the other trap stays
  // shown.
  const auto hidden_again = FloorObject<unit::ltrap_t>(kForgetTrap, {2, 2});
  const auto plain = FloorObject<unit::ltrap_t>(effect_test::kOtherTrap, {3, 2});
  const std::uint32_t redraws = Map().openMapRedraws;

  EXPECT_TRUE(Run<logic::forget_map_t>(ForgetRow(), player));
  EXPECT_EQ(*Flags().detection_mask, 0xC0u);
  EXPECT_TRUE(Flags().extras.empty());
  EXPECT_EQ(Flags().combined() & 0xFFu, 0xC0u);
  EXPECT_EQ(system.floor_sight, 0);
  EXPECT_EQ(data::player_status_for_change(data::status_store()).sight_cache, 0);
  EXPECT_EQ(data::floor_state(data::battle_state()).floor_info, 0x000Fu);
  EXPECT_EQ(Map().openMapRedraws, redraws + 1) << "the radar is redrawn once";
  EXPECT_EQ(Map().tips[12].radar, 0u);
  EXPECT_TRUE(hidden_again->ext);
  EXPECT_FALSE(dynamic_cast<unit::ltrap_t&>(*plain).ext);
  const std::int32_t mask = static_cast<std::int32_t>(Flags().combined());
  // The marker reset lists both traps in ascending id order, whether or not they were hidden,
  // while ignite_actor_t names just the hidden one.
  const std::string ids = std::to_string(std::min(hidden_again->id, plain->id)) + "," +
                          std::to_string(std::max(hidden_again->id, plain->id));
  EXPECT_EQ(Suborders(),
            "reset_marker_t 1 " + std::to_string(mask) + " [" + ids + "]\n"
            "ignite_actor_t " + std::to_string(hidden_again->id) + " 0 0\n"
            "show_log_t<4> 4 0 0 \"You forget the floor.\" empty empty\n"
            "show_log_t<4> 4 0 0 \"The markers fade.\" empty empty\n");
  EXPECT_EQ(logic::moved_unit_list().size(), 1u);
}

// The bit sits in source1, outside the detection mask, so forgetting does not clear it. The radar
// falls from 0x3 and is set to 0x4. With no floor objects an update_detect_so replaces the marker
// reset, and with no detection bits to lose the second line is not logged.
TEST_F(FloorMapForgetting, AKeptMarkerBitRevealsTheFloorAgainAndAnEmptyFloorRefreshesTheMode) {
  *Flags().source1 = 0x01;
  Flags().update();
  EXPECT_TRUE(Run<logic::forget_map_t>(ForgetRow(), player));
  EXPECT_EQ(Map().tips[12].radar, 0x4u) << "revealed again";
  EXPECT_EQ(Suborders(),
            "update_detect_so " + std::to_string(Flags().combined()) + "\n"
            "show_log_t<4> 4 0 0 \"You forget the floor.\" empty empty\n");
}

TEST_F(FloorMapForgetting, ATrapTriggerIsRefusedUnlessTheRequestLetsIt) {
  const auto trap = FloorObject<unit::ltrap_t>(kForgetTrap, {3, 4});
  // The last argument is the permission for a trap trigger. Run passes the fixture's request, so
  // this test builds its effects by hand.
  logic::action_context_t by_trap(&skill, trap->id, trap->info, false);
  record_ = ForgetRow().Row();
  auto user = Snap(player);
  logic::forget_map_t refused(act_order, *user, shared, by_trap, record_, nullptr);
  EXPECT_FALSE(refused.before_compute({}));
  // A refusal adds voice 14 and a success voice 13. Both effects share one act order, so the list
  // grows to 14, 13.
  EXPECT_EQ(act_order.user.voices, (std::vector<std::int32_t>{14}));

  logic::action_context_t let(&skill, trap->id, trap->info, true);
  logic::forget_map_t forgetting(act_order, *user, shared, let, record_, nullptr);
  EXPECT_TRUE(forgetting.before_compute({}));
  EXPECT_FALSE(trap->ext) << "the triggering trap stays shown";
  EXPECT_EQ(act_order.user.voices, (std::vector<std::int32_t>{14, 13}));

  // This time the plain request is used, with no trap involved, so the refusal comes from the
  // floor flag alone.
  system.floor_params.flag = 0x01;
  logic::forget_map_t kept(act_order, *user, shared, request, record_, nullptr);
  EXPECT_FALSE(kept.before_compute({})) << "the floor's settings keep the map";
}

TEST_F(FloorMapForgetting, WithoutAnObjectIdTheTriggerIsTheRecordsTrapUnderTheUser) {
  const auto under = FloorObject<unit::ltrap_t>(kForgetTrap, {3, 4});
  const auto elsewhere = FloorObject<unit::ltrap_t>(kForgetTrap, {5, 4});
  // With object id 0 the trigger is found by its record and the user's cell, (3, 4). Both traps
  // share that record, so only the cell tells them apart: the one underfoot stays shown and the
  // other is hidden.
  logic::action_context_t by_record(&skill, 0, under->info, true);
  record_ = ForgetRow().Row();
  auto user = Snap(player);
  logic::forget_map_t forgetting(act_order, *user, shared, by_record, record_, nullptr);
  EXPECT_TRUE(forgetting.before_compute({}));
  EXPECT_FALSE(under->ext);
  EXPECT_TRUE(elsewhere->ext);
}

}  // namespace
}  // namespace floor_map_effects_test
