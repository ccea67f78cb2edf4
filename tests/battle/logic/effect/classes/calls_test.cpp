// Calling units onto the floor: the call around the party, the ring around the user, the boss
// summon and the bombs, with their judges, on a walled room of 10 x 7 cells.
#include <algorithm>
#include <array>
#include <deque>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "battle/logic/controllers/controllers.h"
#include "battle/logic/effect/classes/summon_effects.h"
#include "battle/logic/effect/effect_fixture.h"
#include "battle/logic/support/ascii_floor.h"
#include "battle/unit/enemy_unit.h"
#include "data/config/bt_config.h"
#include "data/config/bt_param.h"
#include "data/drop/game_mode.h"
#include "data/state/tables/floor_state.h"
#include "data/state/tables/floor_streams.h"
#include "data/state/tables/floor_summons.h"
#include "battle/logic/support/effect_order_dump.h"
#include "support/golden_text.h"
#include "support/tagged_document.h"

namespace calls_test {
namespace {

namespace battle = tovrane::battle;
namespace data = tovrane::data;
namespace info = tovrane::info;
namespace logic = tovrane::battle::logic;
namespace act = tovrane::battle::act;
namespace unit = tovrane::battle::unit;
using logic_test::SkillRow;
using tovrane::horizontal_t;

// Unit masters: the called kind, a bomb (inert: byte 0x46 bit 0x02), a called kind two cells wide.
enum : std::int32_t { kImp = 70, kBomb = 71, kBigImp = 72 };

// Runs each call on a small floor with known positions: the caller at (8, 5), the player at (3, 4)
// and the ally at (3, 5). A test describes its skill with Row, runs it with Apply or Bombs, and
// reads the outcome from system.units, act_order and Lines. Placement draws from a seeded stream,
// which makes the exact cells testable. Game mode, configuration and parameters are global, so
// what a test changes must be put back or unloaded.
class Calls : public effect_test::EffectTest {
 protected:
  void SetUp() override {
    EffectTest::SetUp();
    // The strings include the surrounding wall, so the open cells run from (1, 1) to (10, 7).
    ASSERT_TRUE(test_support::BuildAsciiFloor(system.floor, {"############", "#1111111111#", "#1111111111#",
                                                             "#1111111111#", "#1111111111#", "#1111111111#",
                                                             "#1111111111#", "#1111111111#", "############"}));
    test_support::TaggedDocument text = test_support::TaggedDocument::Object();
    text.Key("1").OpenObject();
    for (const auto& [id, name] : std::vector<std::pair<int, const char*>>{
             {unit_test::kHero, "Hero"}, {unit_test::kEnemy, "Ogre"}, {kImp, "Imp"}, {kBomb, "Bomb"}}) {
      text.Key(std::to_string(id)).String(name);
    }
    text.Close();
    text.Key("2").OpenObject();
    text.Key("94").String("More come!");
    text.Key("96").String("<unit> and kin rally!");
    text.Key("162").String("<unit> throws <str>.");
    text.Close();
    WriteLoose("data/btText.dat", text.Bytes());
    tovrane::invalidate_bt_text();
    // Kept for TearDown, because the ring judge's test changes this global state.
    saved_mode_ = data::game_mode_state();
    caller = MakeEnemy(5);
    // Areas are left, top, right, bottom with the right and bottom edges left out, so this one
    // covers the single cell (8, 5).
    caller->has_area_t::area = {8, 5, 9, 6};
    // Facings run clockwise from 0, up: 2 is right, 4 is down and 7 is up-left.
    caller->dir = 0;
    data::floor_stream_for_change(data::floor_stream::placement).set_state(0x13572468u);
  }
  void TearDown() override {
    data::test::set_game_mode_state(saved_mode_);
    tovrane::btconfig_unload();  // the next test reads its own configuration
    EffectTest::TearDown();
  }
  std::vector<test_support::FldRecord> ExtraMasters() const override {
    return {UnitRecord(kImp, 30.0f).Set(12, 1), UnitRecord(kBomb, 10.0f).Set(12, 1).Set<std::uint8_t>(70, 0x02),
            UnitRecord(kBigImp, 30.0f).Set(12, 1).Set(16, 2)};
  }

  // Builds a row from byte offsets. Whole numbers and reals come in separate maps because the
  // value's type decides which bits are written at the offset.
  const info::skillinf_t& Row(std::int32_t type, const std::map<std::size_t, std::int32_t>& words,
                              const std::map<std::size_t, float>& reals = {}) {
    SkillRow row(0x13000040, type);
    for (const auto& [offset, value] : words) row.Set(offset, value);
    for (const auto& [offset, value] : reals) row.Set(offset, value);
    rows_.push_back(row.Row());
    return rows_.back();
  }
  // Uses the skill as the caller on the player. Result 2 lets the effect act, and a test passes 1
  // to mark the target as excluded. Both snapshots are taken afresh, so changes to hp or position
  // made before the call count.
  template <class T>
  bool Apply(const info::skillinf_t& row, std::int32_t result = 2) {
    auto by = Snap(caller);
    auto on = Snap(player);
    auto effect = Effect<T>(row, *by);
    act::subject_t subject = Subject(*player, result);
    return effect->apply_to_target(subject, *on);
  }
  // The units of the kind on the floor, by cell.
  std::vector<std::shared_ptr<unit::unit_t>> OfKind(std::int32_t kind) const {
    std::vector<std::shared_ptr<unit::unit_t>> found;
    for (const auto& [id, u] : system.units) {
      if (u && u->info != nullptr && u->info->id() == kind) found.push_back(u);
    }
    return found;
  }
  std::vector<horizontal_t<int>> CellsOf(std::int32_t kind) const {
    std::vector<horizontal_t<int>> cells;
    for (const auto& u : OfKind(kind)) cells.push_back({u->area().left, u->area().top});
    return cells;
  }
  void OnlyRace(std::int32_t kind) {
    // The one entry holds the whole total of 10, so a draw from the floor's races can give no
    // other kind.
    system.race_distributer = std::make_unique<battle::system_t::race_distributer_t>(system.floor_seed, 1);
    system.race_distributer->entries.push_back({10.0, tovrane::gameid::RACE_ID{kind}});
    system.race_distributer->set_total(10.0);
  }
  void Forget(std::int32_t kind) {
    // OfKind returns a list of its own, so erasing from system.units doesn't disturb this loop.
    for (const auto& u : OfKind(kind)) system.units.erase(u->id);
  }
  // The skill's "deliverable" stages, one kind each, under the row id `id`.
  void DeliverableStages(std::int32_t id, const std::vector<std::int32_t>& kinds) {
    test_support::TaggedDocument param = test_support::TaggedDocument::Object();
    param.Key(std::to_string(id)).OpenObject().Key("deliverable").OpenArray();
    // Each stage holds a single candidate, so the kind it gives depends on the stage alone and not
    // on a draw.
    for (const std::int32_t kind : kinds) param.OpenObject().Key("5").Signed(kind).Close();
    param.Close().Close();
    WriteLoose("data/btParam.dat", param.Bytes());
    // Makes the next read take the new file. Tests that use this unload once more at their end, so
    // that these stages don't linger.
    tovrane::btparam_unload();
  }
  // A configuration that lets ten living enemies stand in a room (read afresh).
  void TenEnemiesARoom() const {
    Config({{3, 50}, {4, 60}, {95, 10.5}});
    tovrane::btconfig_unload();
  }
  std::size_t FigureCount() const {
    return static_cast<std::size_t>(std::ranges::count_if(act_order.suborders, [](const auto& suborder) {
      // The cast picks out the orders that add a figure; the rest of the list is passed over.
      return dynamic_cast<const act::add_actor_t*>(suborder.get()) != nullptr;
    }));
  }
  bool Bombs(const info::skillinf_t& row) {
    auto by = Snap(caller);
    logic::snapshot_list_t none;
    // Bombs are made in before_compute, ahead of any target, so an empty target list is enough.
    return Effect<logic::take_bomb_t>(row, *by)->before_compute(none);
  }
  // The called units (kind, cell, facing, level) in id order, then the act order's sub-orders
  // and throw entries.
  std::string Dump() const {
    std::string out;
    for (const auto& [id, u] : system.units) {
      // Leaves out the three units of the fixture. A boss added by a test is printed along with
      // the called units.
      if (u == player || u == ally || u == caller || u->info == nullptr) continue;
      out += order_dump::line_t("unit").num(id).num(u->info->id()).num(u->area().left).num(u->area().top).num(u->dir)
                 .num(u->level()).str();
    }
    out += order_dump::dump_effect_suborders(act_order);
    // An absent list or record prints nothing, so the text also shows whether the use created
    // them.
    if (act_order.called_kinds) out += order_dump::line_t("called_kinds").list(*act_order.called_kinds).str();
    if (act_order.fall_record) {
      out += order_dump::line_t("fall_record").real(act_order.fall_record->centre.x)
                 .real(act_order.fall_record->centre.y).str();
      for (const auto& entry : act_order.fall_record->entries) {
        out += order_dump::line_t("  entry").num(entry.unit).num(entry.cell.x).num(entry.cell.y).num(entry.late)
                   .num(entry.high).weak(entry.wait_for).shared(entry.held).str();
      }
    }
    return out;
  }

  test_support::GridGlobalsGuard globals_;
  std::shared_ptr<unit::enemy_unit_t> caller;
  // A deque, since adding at the end leaves references to its elements valid. Tests hold on to a
  // row returned by Row while they add others.
  std::deque<info::skillinf_t> rows_;
  data::game_mode_state_t saved_mode_;
};

TEST_F(Calls, ACallOfOneKindPlacesItsUnitsAroundThePartyAndReplaysFromThePlacementStream) {
  // Word 0x20 is the kind, 0x24 the base level, 0x28 the number of units and real 0x34 the level
  // factor.
  const auto& row = Row(41, {{0x20, kImp}, {0x24, 4}, {0x28, 3}, {0x30, 1}}, {{0x34, 1.0f}});
  ASSERT_TRUE(Apply<logic::e_summon_t>(row));
  const auto first = CellsOf(kImp);
  EXPECT_EQ(first.size(), 3u);
  // The counter and the line go by the use, not by the unit: three units make one of each.
  EXPECT_EQ(logic::get_ai(*caller).summon_count, 1u);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"More come!"}));
  ASSERT_TRUE(act_order.called_kinds);
  EXPECT_EQ(*act_order.called_kinds, (std::vector<std::int32_t>{kImp, kImp, kImp}));
  for (const auto& made : OfKind(kImp)) {
    EXPECT_EQ(made->level(), 4);
    EXPECT_TRUE(logic::get_ai(static_cast<unit::npc_unit_t&>(*made)).summoned);
    // Each stands one or two steps from the player or the ally.
    const auto near = [&made](const unit::unit_t& anchor) {
      return std::max(std::abs(made->area().left - anchor.area().left), std::abs(made->area().top - anchor.area().top)) <= 2;
    };
    EXPECT_TRUE(near(*player) || near(*ally));
  }

  // The called units have to leave first, or their cells would be taken and the second use
  // couldn't repeat the first.
  Forget(kImp);
  act_order.suborders.clear();
  // The same seed as in SetUp, so the second use draws what the first one drew.
  data::floor_stream_for_change(data::floor_stream::placement).set_state(0x13572468u);
  ASSERT_TRUE(Apply<logic::e_summon_t>(row));
  EXPECT_EQ(CellsOf(kImp), first);
}

TEST_F(Calls, TheLevelIsTheFloorLevelPlusTheBaseTimesTheFactorRoundedHalfToEven) {
  system.floor_mode.level = 10;
  // Floor level 10 plus base -2 gives 8. Then 8 x 1.5 = 12, 8 x 0 = 0 is raised to the lowest
  // level 1, and 8 x 1.3125 = 10.5 lies halfway and goes to the even 10.
  for (const auto& [factor, level] : std::vector<std::pair<float, std::int32_t>>{{1.5f, 12}, {0.0f, 1}, {1.3125f, 10}}) {
    Forget(kImp);
    ASSERT_TRUE(Apply<logic::e_summon_t>(Row(41, {{0x20, kImp}, {0x24, -2}, {0x28, 1}, {0x30, 1}}, {{0x34, factor}})));
    ASSERT_EQ(OfKind(kImp).size(), 1u) << factor;
    EXPECT_EQ(OfKind(kImp)[0]->level(), level) << factor;
  }
}

TEST_F(Calls, AnExcludedTargetOrAUserWithoutControllerCallsNobody) {
  const auto& row = Row(41, {{0x20, kImp}, {0x24, 4}, {0x28, 3}, {0x30, 1}}, {{0x34, 1.0f}});
  EXPECT_FALSE(Apply<logic::e_summon_t>(row, 1));
  // Roles are swapped here: the player, who has no controller, is the user and the enemy the
  // target, so the refusal comes from the user.
  auto by = Snap(player);
  auto on = Snap(caller);
  act::subject_t subject = Subject(*caller);
  EXPECT_FALSE(Effect<logic::e_summon_t>(row, *by)->apply_to_target(subject, *on));
  EXPECT_TRUE(OfKind(kImp).empty());
  EXPECT_TRUE(act_order.suborders.empty());
}

TEST_F(Calls, TheCallsJudgeCountsLivingEnemiesAgainstItsLimit) {
  // The limit 3 stands in word 0x2C and is itself still allowed. The caller counts too, so two
  // more enemies make three and the judge answers 0; a fourth makes it answer 2.
  const auto& row = Row(41, {{0x2C, 3}});
  MakeEnemy(1);
  MakeEnemy(1);
  EXPECT_EQ(logic::judge_e_summon(*caller, *player, row, 0), 0);  // three
  MakeEnemy(1);
  EXPECT_EQ(logic::judge_e_summon(*caller, *player, row, 0), 2);  // four
  // The largest limit must not wrap around: the comparison has to hold for it as for a small one.
  EXPECT_EQ(logic::judge_e_summon(*caller, *player, Row(41, {{0x2C, 0x7FFFFFFF}}), 0), 0);
}

TEST_F(Calls, TheRingFacingUpFillsUpThenTheSidesThenDownEachFacingAway) {
  OnlyRace(kImp);
  // The party moves to the corner and the caller to (5, 4), which leaves the eight cells around
  // the caller free.
  player->has_area_t::area = {1, 1, 2, 2};
  ally->has_area_t::area = {1, 2, 2, 3};
  caller->has_area_t::area = {5, 4, 6, 5};
  ASSERT_TRUE(Apply<logic::y_summon_t>(Row(73, {{0x20, 8}})));
  std::vector<std::pair<horizontal_t<int>, std::int32_t>> placed;
  for (const auto& made : OfKind(kImp)) placed.push_back({{made->area().left, made->area().top}, made->dir});
  // In id order, that is in the ring's order.
  EXPECT_EQ(placed, (std::vector<std::pair<horizontal_t<int>, std::int32_t>>{
                        {{5, 3}, 0}, {{4, 3}, 7}, {{6, 3}, 1}, {{4, 4}, 6}, {{6, 4}, 2}, {{4, 5}, 5}, {{6, 5}, 3}, {{5, 5}, 4}}));
  // The floor's counter goes up by one for the use, not by eight for the units.
  EXPECT_EQ(data::y_summon_count(data::floor_state(data::battle_state())), 1);
  EXPECT_EQ(logic::judge_y_summon(*caller, *player, Row(73, {}, {{0x34, 1.0f}, {0x38, 1.0f}}), 0), 2);
}

TEST_F(Calls, TheRingFacingRightStartsOnTheRightAndEndsOnTheLeft) {
  OnlyRace(kImp);
  player->has_area_t::area = {1, 1, 2, 2};
  ally->has_area_t::area = {1, 2, 2, 3};
  caller->has_area_t::area = {5, 4, 6, 5};
  // Not simply the order for facing up turned by a quarter. That would put up-right before
  // down-right, but here down-right comes second and up-right third.
  caller->dir = 2;
  ASSERT_TRUE(Apply<logic::y_summon_t>(Row(73, {{0x20, 8}})));
  std::vector<std::pair<horizontal_t<int>, std::int32_t>> placed;
  for (const auto& made : OfKind(kImp)) placed.push_back({{made->area().left, made->area().top}, made->dir});
  // Right, down-right, up-right, up, down, up-left, down-left, left.
  EXPECT_EQ(placed, (std::vector<std::pair<horizontal_t<int>, std::int32_t>>{
                        {{6, 4}, 2}, {{6, 5}, 3}, {{6, 3}, 1}, {{5, 3}, 0}, {{5, 5}, 4}, {{4, 3}, 7}, {{4, 5}, 5}, {{4, 4}, 6}}));
}

TEST_F(Calls, WithoutPlayerOrAlliesTheCallStartsFromTheCallersCellsFacingDown) {
  // The ally is listed in both allies and units, and the fixture's own pointers would keep either
  // unit alive, so each of these references is dropped.
  system.allies.clear();
  system.units.erase(ally->id);
  ally.reset();
  system.units.erase(player->id);
  player.reset();
  caller->has_area_t::area = {5, 4, 6, 5};
  auto by = Snap(caller);
  auto on = Snap(caller);
  // With the player gone the caller is its own target. Apply can't be used here because it takes a
  // snapshot of the player.
  act::subject_t subject = Subject(*caller);
  const auto& row = Row(41, {{0x20, kImp}, {0x24, 4}, {0x28, 2}, {0x30, 1}}, {{0x34, 1.0f}});
  ASSERT_TRUE(Effect<logic::e_summon_t>(row, *by)->apply_to_target(subject, *on));
  const auto made = OfKind(kImp);
  ASSERT_EQ(made.size(), 2u);
  for (const auto& u : made) {
    // There is nobody to face, so the units take 4, down.
    EXPECT_EQ(u->dir, 4);
    EXPECT_LE(std::max(std::abs(u->area().left - 5), std::abs(u->area().top - 4)), 2);
  }
}

TEST_F(Calls, MoreUnitsThanRingCellsSearchOnFromTheRingAgain) {
  OnlyRace(kImp);
  player->has_area_t::area = {1, 1, 2, 2};
  ally->has_area_t::area = {1, 2, 2, 3};
  caller->has_area_t::area = {5, 4, 6, 5};
  // Ten units for eight ring cells. The first eight fill the ring in its usual order, and the last
  // two must lie at least two steps from the caller.
  ASSERT_TRUE(Apply<logic::y_summon_t>(Row(73, {{0x20, 10}})));
  const auto cells = CellsOf(kImp);
  ASSERT_EQ(cells.size(), 10u);
  EXPECT_EQ(std::vector<horizontal_t<int>>(cells.begin(), cells.begin() + 8),
            (std::vector<horizontal_t<int>>{{5, 3}, {4, 3}, {6, 3}, {4, 4}, {6, 4}, {4, 5}, {6, 5}, {5, 5}}));
  for (std::size_t i = 8; i < 10; ++i) {
    EXPECT_GT(std::max(std::abs(cells[i].x - 5), std::abs(cells[i].y - 4)), 1) << i;  // past the full ring
  }
}

TEST_F(Calls, AUserWithoutAFacingGivesTheSearchNoDirection) {
  OnlyRace(kImp);
  // 8 is outside the facings 0 to 7. The use still answers true and is counted, though it places
  // nobody.
  caller->dir = 8;
  EXPECT_TRUE(Apply<logic::y_summon_t>(Row(73, {{0x20, 2}})));
  EXPECT_TRUE(OfKind(kImp).empty());  // a hint of -1 walks no spiral
  EXPECT_EQ(data::y_summon_count(data::floor_state(data::battle_state())), 1);
  EXPECT_TRUE(Lines().empty()) << "nobody came, so nothing is said";
  EXPECT_EQ(FigureCount(), 0u);
}

TEST_F(Calls, TheDeliverableStageFollowsTheSummonCounterUpToTheLastStage) {
  test_support::TaggedDocument param = test_support::TaggedDocument::Object();
  param.Key("91").OpenObject().Key("deliverable").OpenArray();
  for (const std::int32_t kind : {std::int32_t{kImp}, std::int32_t{effect_test::kQuiet}, std::int32_t{effect_test::kHealer}}) {
    param.OpenObject().Key("5").Signed(kind).Close();
  }
  param.Close().Close();
  WriteLoose("data/btParam.dat", param.Bytes());
  tovrane::btparam_unload();
  // Built without Row because the deliverable lookup goes by the row id, which Row fixes. The id
  // is 91 with bit 0x800000, and -1 as the kind takes the stage from the caller's summon counter.
  rows_.push_back(SkillRow(91 | 0x800000, 41).Set(0x20, -1).Set(0x24, 4).Set(0x28, 1).Set(0x30, 1).Set(0x34, 1.0f).Row());
  std::vector<std::int32_t> kinds;
  for (int use = 0; use < 4; ++use) {
    const std::size_t before = system.units.size();
    ASSERT_TRUE(Apply<logic::e_summon_t>(rows_.back()));
    ASSERT_EQ(system.units.size(), before + 1) << use;
    // The newest unit has the highest id, so it is the last in the map.
    kinds.push_back(system.units.rbegin()->second->info->id());
  }
  // Counter values 0, 1 and 2 give the three stages. At 3 there is no further stage and the last
  // one is used again.
  EXPECT_EQ(kinds, (std::vector<std::int32_t>{kImp, effect_test::kQuiet, effect_test::kHealer, effect_test::kHealer}));
  EXPECT_EQ(logic::get_ai(*caller).summon_count, 4u);
  tovrane::btparam_unload();
}

TEST_F(Calls, TheRingJudgeHoldsAfterARandomSummonAndOtherwiseGoesByHealth) {
  // The flag outranks health: the same row answers 0 here at full health and 2 once the flag is
  // cleared.
  data::random_summon_done(data::floor_state_for_change(data::battle_state())) = true;
  const auto& sure = Row(73, {}, {{0x34, 1.0f}, {0x38, 1.0f}});
  EXPECT_EQ(logic::judge_y_summon(*caller, *player, sure, 0), 0);
  data::random_summon_done(data::floor_state_for_change(data::battle_state())) = false;
  EXPECT_EQ(logic::judge_y_summon(*caller, *player, sure, 0), 2);  // full health
  caller->set_hp(1.0, false);
  EXPECT_EQ(logic::judge_y_summon(*caller, *player, sure, 0), 0);
  // Hp is still 1.0, so the 0.0 at offset 0x38 is what turns the answer to 2.
  EXPECT_EQ(logic::judge_y_summon(*caller, *player, Row(73, {}, {{0x38, 0.0f}}), 0), 2);
  // This mode makes the judge answer 2 for the very row and hp that gave 0 above. TearDown
  // restores the mode.
  data::test::set_game_mode_state({0, 0, 0, 1, 0, 0});
  EXPECT_EQ(logic::judge_y_summon(*caller, *player, sure, 0), 2);
}

TEST_F(Calls, TheBossSummonNeedsABossAndKeepsOffThePlayersSide) {
  // Word 0x24 packs bytes: 0x0503 is a count of 3 in the lowest and a limit of 5 in the next.
  const auto& row = Row(77, {{0x20, kImp}, {0x24, 0x0503}});
  // The caller is no boss and no other is on the floor yet, so the use fails. A boss made with
  // 0x200 is enough afterwards, even though the caller remains the user.
  EXPECT_FALSE(Apply<logic::z_summon_t>(row));
  auto boss = MakeEnemy(3, unit_test::kEnemy, 0x200);
  boss->has_area_t::area = {3, 6, 4, 7};  // beside the ally at (3, 5)
  ASSERT_TRUE(Apply<logic::z_summon_t>(row));
  const auto cells = CellsOf(kImp);
  EXPECT_EQ(cells.size(), 3u);
  // The boss stands right below the ally, so cells around it also touch the party. The two checks
  // rule out a neighbour of the ally at (3, 5) and of the player at (3, 4).
  for (const auto& cell : cells) {
    EXPECT_GT(std::max(std::abs(cell.x - 3), std::abs(cell.y - 5)), 1) << cell.x << "," << cell.y;
    EXPECT_GT(std::max(std::abs(cell.x - 3), std::abs(cell.y - 4)), 1) << cell.x << "," << cell.y;
  }
  // The boss isn't counted among the ordinary enemies, so it takes no share of the limit.
  EXPECT_EQ(logic::count_ordinary_enemies(system), 4);  // the caller and the three
}

TEST_F(Calls, TheBossSummonStopsAtTheFloorsLimitOfOrdinaryEnemies) {
  auto boss = MakeEnemy(3, unit_test::kEnemy, 0x200);
  boss->has_area_t::area = {8, 2, 9, 3};
  for (int i = 0; i < 3; ++i) MakeEnemy(1);  // with the caller: four ordinary enemies
  // Count 3 but limit 5: with four ordinary enemies present there is room for one more, and the
  // use still succeeds.
  ASSERT_TRUE(Apply<logic::z_summon_t>(Row(77, {{0x20, kImp}, {0x24, 0x0503}})));
  EXPECT_EQ(OfKind(kImp).size(), 1u);
}

TEST_F(Calls, BombCountsFollowTheLowestAndHighest) {
  // Equal bounds give that number. A lowest of 3 above a highest of 1 gives the highest, and 0 to
  // 0 is raised to one bomb.
  for (const auto& [low, high, count] : std::vector<std::array<std::int32_t, 3>>{{2, 2, 2}, {3, 1, 1}, {0, 0, 1}}) {
    Forget(kBomb);
    auto by = Snap(caller);
    logic::snapshot_list_t none;
    EXPECT_TRUE(Effect<logic::take_bomb_t>(Row(45, {{0x20, kBomb}, {0x24, low}, {0x28, high}}), *by)->before_compute(none));
    EXPECT_EQ(OfKind(kBomb).size(), static_cast<std::size_t>(count)) << low << "," << high;
  }
  ASSERT_TRUE(act_order.fall_record);
  // The record isn't cleared between the uses, so their entries add up: 2 + 1 + 1 = 4. The lines
  // go by the use and make three.
  EXPECT_EQ(act_order.fall_record->entries.size(), 4u);
  ASSERT_EQ(Lines().size(), 3u);
  EXPECT_EQ(Lines().back(), "[ff8000]Ogre[] throws Bomb.");
}

TEST_F(Calls, AMissingBombKindStillAnswersTrueAndTheJudgeCountsInertEnemies) {
  auto by = Snap(caller);
  logic::snapshot_list_t none;
  // 999 has no unit master. The effect then writes no order, but the answer stays true.
  EXPECT_TRUE(Effect<logic::take_bomb_t>(Row(45, {{0x20, 999}}), *by)->before_compute(none));
  EXPECT_TRUE(act_order.suborders.empty());
  // The limit is 2: three bombs exceed it and give 2, a single one gives 0.
  const auto& judged = Row(45, {{0x2C, 2}});
  for (int i = 0; i < 3; ++i) MakeEnemy(1, kBomb);
  EXPECT_EQ(logic::judge_take_bomb(*caller, *player, judged, 0), 2);
  Forget(kBomb);
  MakeEnemy(1, kBomb);
  EXPECT_EQ(logic::judge_take_bomb(*caller, *player, judged, 0), 0);
}

TEST_F(Calls, AReinforcementCallBringsTheFloorsRacesNextToTheTarget) {
  OnlyRace(kImp);
  TenEnemiesARoom();
  const auto& row = Row(13, {{0x20, 2}, {0x24, 0}}, {{0x34, 0.0f}});
  request.source_info = tovrane::info::unitinf_find(kImp);
  auto by = Snap(caller);
  auto on = Snap(player);
  // The subject is made here rather than in Apply because its voices are read after the use.
  act::subject_t subject = Subject(*player);
  ASSERT_TRUE(Effect<logic::call_t>(row, *by)->apply_to_target(subject, *on));
  const auto made = OfKind(kImp);
  ASSERT_EQ(made.size(), 2u);
  for (const auto& u : made) {
    EXPECT_LE(std::max(std::abs(u->area().left - 3), std::abs(u->area().top - 4)), 2);
    for (const auto& [id, other] : system.units) {  // never on another unit
      if (other == u) continue;
      EXPECT_FALSE(u->area().left == other->area().left && u->area().top == other->area().top);
    }
    const logic::ai_t& controller = logic::get_ai(static_cast<unit::npc_unit_t&>(*u));
    EXPECT_TRUE(controller.summoned);
    // With word 0x24 at 0 the newcomers arrive with their turn flags spent. The next test sets the
    // word to 1 and finds none spent.
    EXPECT_TRUE(std::ranges::all_of(controller.turn_flags, [](bool spent) { return spent; }));
  }
  EXPECT_EQ(Lines(), (std::vector<std::string>{"More come!"}));
  EXPECT_EQ(FigureCount(), 2u);
  EXPECT_EQ(subject.voices, (std::vector<std::int32_t>{13}));

  // An excluded target calls nobody.
  Forget(kImp);
  act_order.suborders.clear();
  EXPECT_FALSE(Apply<logic::call_t>(row, 1));
  EXPECT_TRUE(OfKind(kImp).empty());
  EXPECT_TRUE(act_order.suborders.empty());
}

TEST_F(Calls, ACallKeepsTheTurnStateWhenTheRowAsksAndAnswersTrueWithNobodyPlaced) {
  OnlyRace(kImp);
  TenEnemiesARoom();
  ASSERT_TRUE(Apply<logic::call_t>(Row(13, {{0x20, 1}, {0x24, 1}})));
  ASSERT_EQ(OfKind(kImp).size(), 1u);
  const logic::ai_t& controller = logic::get_ai(static_cast<unit::npc_unit_t&>(*OfKind(kImp)[0]));
  EXPECT_TRUE(std::ranges::none_of(controller.turn_flags, [](bool spent) { return spent; }));
  EXPECT_TRUE(controller.summoned);

  Forget(kImp);
  act_order.suborders.clear();
  // A count of 0 is no failure: the use answers true, but without newcomers it says nothing.
  EXPECT_TRUE(Apply<logic::call_t>(Row(13, {{0x20, 0}})));
  EXPECT_TRUE(OfKind(kImp).empty());
  EXPECT_TRUE(Lines().empty());
}

TEST_F(Calls, TheDeliverableStagesInTurnGiveOneKindEachThenTheLast) {
  DeliverableStages(92, {kImp, effect_test::kQuiet, effect_test::kHealer});
  // -2 as the kind steps through the stages within one use. Five units from three stages give the
  // first, the second and then the last three times.
  rows_.push_back(SkillRow(92 | 0x800000, 41).Set(0x20, -2).Set(0x24, 4).Set(0x28, 5).Set(0x30, 1).Set(0x34, 1.0f).Row());
  logic::ai_t& controller = logic::get_ai(*caller);
  // A copy advanced by hand. Comparing states proves that the use draws once from this generator,
  // however many units it brings.
  tovrane::Xorshift::xorshift_t<64> expected = controller.randoms[0];
  expected.next();
  ASSERT_TRUE(Apply<logic::e_summon_t>(rows_.back()));
  ASSERT_TRUE(act_order.called_kinds);
  EXPECT_EQ(*act_order.called_kinds, (std::vector<std::int32_t>{kImp, effect_test::kQuiet, effect_test::kHealer,
                                                                effect_test::kHealer, effect_test::kHealer}));
  EXPECT_EQ(controller.randoms[0].state(), expected.state());  // one step per use
  EXPECT_EQ(controller.summon_count, 1u);
  tovrane::btparam_unload();
}

TEST_F(Calls, BombsShowTheFigureTheBattleSystemMadeOnce) {
  ASSERT_TRUE(Bombs(Row(45, {{0x20, kBomb}, {0x24, 2}, {0x28, 2}})));
  ASSERT_EQ(OfKind(kBomb).size(), 2u);
  EXPECT_EQ(FigureCount(), 0u);  // the throw carries the figures made with the bombs
  ASSERT_TRUE(act_order.called_kinds);
  EXPECT_EQ(*act_order.called_kinds, (std::vector<std::int32_t>{kBomb, kBomb}));
  ASSERT_TRUE(act_order.fall_record);
  ASSERT_EQ(act_order.fall_record->entries.size(), 2u);
  // Checked before the comparison, since two empty tokens would be equal as well.
  EXPECT_TRUE(act_order.fall_record->entries[0].held);
  EXPECT_EQ(act_order.fall_record->entries[0].held, act_order.fall_record->entries[1].held);  // one hold token
}

TEST_F(Calls, TheNearDistanceMakesTheNearCellsOneGroup) {
  // With word 0x30 at 0 the bomb lands right beside the caller for each seed. With 3 the cells up
  // to three steps away join the choice, so some seeds land farther out.
  for (const std::int32_t near : {0, 3}) {
    std::set<std::int32_t> distances;
    for (std::uint32_t seed = 1; seed <= 24; ++seed) {
      Forget(kBomb);
      // The multiplication spreads the small seeds over the 32 bits, wrapping around as unsigned
      // numbers do, so the streams start far apart.
      data::floor_stream_for_change(data::floor_stream::placement).set_state(seed * 0x9E3779B9u);
      ASSERT_TRUE(Bombs(Row(45, {{0x20, kBomb}, {0x24, 1}, {0x28, 1}, {0x30, near}})));
      ASSERT_EQ(OfKind(kBomb).size(), 1u);
      const auto cell = CellsOf(kBomb)[0];
      distances.insert(std::max(std::abs(cell.x - 8), std::abs(cell.y - 5)));
    }
    if (near == 0) {
      EXPECT_EQ(distances, (std::set<std::int32_t>{1}));
    } else {
      // Requires at least one landing beyond the direct neighbours, which a near distance without
      // effect would not give.
      EXPECT_TRUE(distances.contains(2) || distances.contains(3));
      EXPECT_LE(*distances.rbegin(), 3);
    }
  }
}

TEST_F(Calls, TheSecondBombKeepsOffTheFirstUntilOnlyItsNeighboursRemain) {
  for (std::uint32_t seed = 1; seed <= 16; ++seed) {
    Forget(kBomb);
    data::floor_stream_for_change(data::floor_stream::placement).set_state(seed * 0x85EBCA6Bu);
    ASSERT_TRUE(Bombs(Row(45, {{0x20, kBomb}, {0x24, 2}, {0x28, 2}, {0x30, 2}})));
    const auto cells = CellsOf(kBomb);
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_GT(std::max(std::abs(cells[0].x - cells[1].x), std::abs(cells[0].y - cells[1].y)), 1) << seed;
  }
  // Two open cells side by side: the second bomb takes its last pick next to the first.
  ASSERT_TRUE(test_support::BuildAsciiFloor(system.floor, {"####", "#11#", "####"}));
  Forget(kBomb);
  ASSERT_TRUE(Bombs(Row(45, {{0x20, kBomb}, {0x24, 2}, {0x28, 2}, {0x30, 20}})));
  EXPECT_EQ(OfKind(kBomb).size(), 2u);
}

TEST_F(Calls, TheBossSummonsJudgeScalesTheChanceByTheOrdinaryEnemies) {
  // Bytes: count 3, limit 5, scale 4 (word 0x24); the caller and one more: two ordinary enemies.
  MakeEnemy(1);
  const auto judge = [this](float low, float high) {
    return logic::judge_z_summon(*caller, *player, Row(77, {{0x24, 0x04000503}}, {{0x34, low}, {0x38, high}}), 0);
  };
  // Two enemies against the scale 4 put the chance halfway between the two reals: -1 and 1 give 0,
  // while 0 and 2 give 1. Swapping the ends leaves the middle at 0.
  EXPECT_EQ(judge(-1.0f, 1.0f), 2);  // the midpoint 0 fails
  EXPECT_EQ(judge(1.0f, -1.0f), 2);
  EXPECT_EQ(judge(0.0f, 2.0f), 0);   // the midpoint 1 holds
  // Takes the caller off the floor too, so the player stands in as user. Without ordinary enemies
  // the 1.0 at offset 0x38 is enough for the answer 0.
  Forget(unit_test::kEnemy);
  EXPECT_EQ(logic::judge_z_summon(*player, *player, Row(77, {{0x24, 0x04000503}}, {{0x38, 1.0f}}), 0), 0);
}

TEST_F(Calls, CallsAndBombsDumpAsTheGolden) {
  OnlyRace(kImp);
  ASSERT_TRUE(Apply<logic::e_summon_t>(Row(41, {{0x20, kImp}, {0x24, 4}, {0x28, 3}, {0x30, 1}}, {{0x34, 1.0f}})));
  ASSERT_TRUE(Apply<logic::y_summon_t>(Row(73, {{0x20, 2}})));
  ASSERT_TRUE(Bombs(Row(45, {{0x20, kBomb}, {0x24, 2}, {0x28, 2}, {0x30, 2}})));
  // The three uses share one act order and number their units in turn, so changing their sequence
  // or the number of draws changes the text.
  const std::string dump = Dump();
  EXPECT_TRUE(test_support::MatchesGoldenText(dump, "battle/logic/effect/classes/calls.txt"));
}

TEST_F(Calls, TheReinforcementAndTheBossSummonDumpAsTheGolden) {
  OnlyRace(kImp);
  TenEnemiesARoom();
  ASSERT_TRUE(Apply<logic::call_t>(Row(13, {{0x20, 2}})));
  auto boss = MakeEnemy(3, unit_test::kEnemy, 0x200);
  boss->has_area_t::area = {3, 6, 4, 7};
  // 0x0903 is a count of 3 with the limit 9. The caller and two reinforcements are there already,
  // so a limit of 5 would let just two of the three come.
  ASSERT_TRUE(Apply<logic::z_summon_t>(Row(77, {{0x20, kImp}, {0x24, 0x0903}, {0x28, 96}})));
  EXPECT_TRUE(test_support::MatchesGoldenText(Dump(), "battle/logic/effect/classes/calls_reinforcement_boss.txt"));
}

TEST_F(Calls, OnlyCellsTheFirstKindFitsAreOfferedToEveryKind) {
  // Beside the player at (5, 3) only the ring cell (3, 1), up-left two steps, holds the wide
  // first kind; the row's cells beside the player hold one-cell kinds only.
  ASSERT_TRUE(test_support::BuildAsciiFloor(system.floor, {"#########",  //
                                                           "#1111####",  //
                                                           "#1111####",  //
                                                           "#1111111#",  //
                                                           "#########"}));
  system.allies.clear();
  system.units.erase(ally->id);
  ally.reset();
  player->has_area_t::area = {5, 3, 6, 4};
  // The caller's usual place (8, 5) lies outside this room, so it moves to the far end of the
  // bottom row.
  caller->has_area_t::area = {1, 3, 2, 4};
  DeliverableStages(93, {kBigImp, kImp});
  // Three units from two stages: the wide kind once, then the one-cell kind twice, since the last
  // stage repeats.
  rows_.push_back(SkillRow(93 | 0x800000, 41).Set(0x20, -2).Set(0x24, 4).Set(0x28, 3).Set(0x30, 1).Set(0x34, 1.0f).Row());
  ASSERT_TRUE(Apply<logic::e_summon_t>(rows_.back()));
  EXPECT_EQ(CellsOf(kBigImp), (std::vector<horizontal_t<int>>{{3, 1}}));
  // The one-cell kinds start their search from the same cell and take its free neighbours.
  EXPECT_EQ(CellsOf(kImp), (std::vector<horizontal_t<int>>{{2, 2}, {2, 1}}));
  for (const auto& made : OfKind(kImp)) EXPECT_EQ(made->dir, 3) << "facing the player from up-left";
  tovrane::btparam_unload();
}

TEST_F(Calls, CalledUnitsAreStrongWhileABossOnTheBossStackLives) {
  const auto& row = Row(41, {{0x20, kImp}, {0x24, 4}, {0x28, 1}, {0x30, 1}}, {{0x34, 1.0f}, {0x38, 1.0f}});
  // Calls a single unit with the previous one removed, and tells whether it carries the leader
  // bit.
  const auto strong = [this, &row] {
    Forget(kImp);
    EXPECT_TRUE(Apply<logic::e_summon_t>(row));
    const auto made = OfKind(kImp);
    return made.size() == 1 && (made[0]->type & unit::type_bits::leader) != 0;
  };
  auto boss = MakeEnemy(3, unit_test::kEnemy, 0x200);
  boss->has_area_t::area = {8, 1, 9, 2};
  // The boss type alone isn't enough; what counts is an entry in guarded_units.
  EXPECT_FALSE(strong());  // a boss that never joined the stack
  system.guarded_units.push_back(boss);
  EXPECT_TRUE(strong());
  EXPECT_EQ(system.guarded_units.size(), 2u);  // the strong unit joined the stack
  for (const auto& entry : system.guarded_units) {
    // The entries are weak, so one whose unit is already gone is skipped. The strong unit joined
    // the stack and has to fall as well, or it would keep later calls strong.
    if (const auto fallen = entry.lock()) fallen->set_hp(0.0, false);
  }
  EXPECT_FALSE(strong());
  // The use itself clears the fallen out of the stack.
  EXPECT_TRUE(system.guarded_units.empty());  // the fallen bosses left the stack
}

TEST_F(Calls, TheFloorsOpenCellsLeaveOutWallsAndTheGivenRectangle) {
  ASSERT_TRUE(test_support::BuildAsciiFloor(system.floor, {"#####", "#111#", "#1#1#", "#####"}));
  // A cell's number is y x width + x. With width 5, (1, 1) is 6 and (3, 2) is 13, and the wall at
  // (2, 2), number 12, is missing.
  EXPECT_EQ(system.floor_cells(0), (std::vector<std::int32_t>{6, 7, 8, 11, 13}));
  // The rectangle leaves out its right and bottom edges, so it covers (1, 1) and (2, 1) and
  // removes 6 and 7.
  EXPECT_EQ(system.floor_cells(0, tovrane::h_rect_t<int>{1, 1, 3, 2}), (std::vector<std::int32_t>{8, 11, 13}));
  EXPECT_TRUE(system.floor_cells(tovrane::stratum::cell_passage).empty());
}

// The called units of one use: kind, cell, facing and level in creation order, then its lines.
// Every use starts from the same floor streams, a fresh controller of the caller and the same
// race distributer; the units it made leave the floor afterwards.
class CallReplay : public Calls {
 protected:
  void SetUp() override {
    Calls::SetUp();
    for (std::size_t i = 0; i < data::floor_stream_count; ++i) {
      // Read after the base SetUp, so the saved states include its placement seed.
      streams_[i] = data::floor_stream_for_change(static_cast<data::floor_stream>(i)).state();
    }
  }
  std::string Use(const std::function<bool()>& use) {
    for (std::size_t i = 0; i < data::floor_stream_count; ++i) {
      data::floor_stream_for_change(static_cast<data::floor_stream>(i)).set_state(streams_[i]);
    }
    // Resets the summon counter and the caller's own random numbers, which would otherwise carry
    // over from the use before.
    caller->ai.reset();
    OnlyRace(kImp);
    act_order.suborders.clear();
    act_order.called_kinds.reset();
    act_order.fall_record.reset();
    std::set<std::int32_t> before;
    // Notes who is present, so that units made by the use can be told from the boss and the
    // fixture's units.
    for (const auto& [id, u] : system.units) before.insert(id);
    EXPECT_TRUE(use());
    std::string out;
    std::vector<std::int32_t> made;
    for (const auto& [id, u] : system.units) {
      if (before.contains(id)) continue;
      made.push_back(id);
      // The id is left out of the text because the second use gives its units new ones, and the
      // comparison would fail on that alone.
      out += order_dump::line_t("unit").num(u->info->id()).num(u->area().left).num(u->area().top).num(u->dir)
                 .num(u->level()).str();
    }
    for (const std::string& line : Lines()) out += line + "\n";
    // Erased after the walk over the map has ended, and by id so that units from before the use
    // stay.
    for (const std::int32_t id : made) system.units.erase(id);
    return out;
  }

  std::array<std::uint32_t, data::floor_stream_count> streams_{};
};

TEST_F(CallReplay, EveryCallPlacesTheSameUnitsTwiceFromTheSameStreams) {
  TenEnemiesARoom();
  auto boss = MakeEnemy(3, unit_test::kEnemy, 0x200);
  boss->has_area_t::area = {3, 6, 4, 7};
  const std::vector<std::pair<const char*, std::function<bool()>>> uses = {
      {"call", [&] { return Apply<logic::call_t>(Row(13, {{0x20, 3}})); }},
      {"races", [&] { return Apply<logic::e_summon_t>(Row(41, {{0x28, 4}, {0x30, 2}}, {{0x34, 1.0f}})); }},
      {"ring", [&] { return Apply<logic::y_summon_t>(Row(73, {{0x20, 5}})); }},
      {"bosses", [&] { return Apply<logic::z_summon_t>(Row(77, {{0x20, kImp}, {0x24, 0x0903}})); }},
      {"bombs", [&] { return Bombs(Row(45, {{0x20, kBomb}, {0x24, 2}, {0x28, 4}, {0x30, 2}})); }},
  };
  for (const auto& [name, use] : uses) {
    const std::string first = Use(use);
    // Two empty results would also be equal, so the first must contain at least one unit.
    EXPECT_NE(first.find("unit"), std::string::npos) << name;
    EXPECT_EQ(Use(use), first) << name;
  }
}

TEST_F(Calls, HugeCountsFromARowStopAtTheFloorsCells) {
  OnlyRace(kImp);
  TenEnemiesARoom();
  constexpr std::int32_t huge = 0x7FFFFFFF;
  // The room has 10 x 7 = 70 open cells, the upper bound for one-cell units however large the
  // row's count is.
  const std::size_t open = system.floor_cells(0).size();
  EXPECT_TRUE(Apply<logic::e_summon_t>(Row(41, {{0x20, kImp}, {0x24, 4}, {0x28, huge}, {0x30, 1}}, {{0x34, 1.0f}})));
  // The calls pile up without Forget in between, so the later ones may find no free cell. They
  // still have to answer true and come to an end.
  EXPECT_TRUE(Apply<logic::y_summon_t>(Row(73, {{0x20, huge}})));
  EXPECT_TRUE(Apply<logic::call_t>(Row(13, {{0x20, huge}})));
  EXPECT_LE(OfKind(kImp).size(), open);
  Forget(kImp);
  EXPECT_TRUE(Bombs(Row(45, {{0x20, kBomb}, {0x24, huge}, {0x28, huge}})));
  EXPECT_GE(OfKind(kBomb).size(), 1u);
  EXPECT_LE(OfKind(kBomb).size(), open);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  Forget(kBomb);
  EXPECT_TRUE(Apply<logic::e_summon_t>(Row(41, {{0x20, kImp}, {0x24, -2}, {0x28, 1}, {0x30, 1}}, {{0x34, nan}, {0x38, nan}})));
  ASSERT_EQ(OfKind(kImp).size(), 1u);
  // A NaN factor gives no usable product, and the level falls back to the lowest, 1.
  EXPECT_EQ(OfKind(kImp)[0]->level(), 1);
}

}  // namespace
}  // namespace calls_test
